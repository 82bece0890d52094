build cy 115519
Scan Invariants 1
browse bulk_invariant
select invariant 2
browse bulk_invariant
set loop_command {print "visited"}
start subgroup 2 5
Scan Invariants 5 6
