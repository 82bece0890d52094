# The scans over invariants make each invariant current in turn, for their loop command; after
# them the current invariant and the search are as they were, here as the second start (a new
# process) has them: the diagonal invariant, number 0 of subgroup 0, and "Scan Invariants 1"
# goes through all subgroups for the one invariant it visits. 115519 has four simple-current
# invariants, the last numbered 3 in subgroup 3.
set OutputDir ~/out
build cy 115519
scan hodge_numbers
browse bulk_invariant
Scan Invariants 1
browse bulk_invariant
collect hodge_numbers collected
browse bulk_invariant
# An invariant built by its number (the collection stored it: the store is emptied first) stays
# current, with its number and subgroup.
reset invariants
select invariant 2
scan hodge_numbers again
scan MIPF_data
collect MIPF_data collected
browse bulk_invariant
# The user's loop command and subgroup start stay for the searches after a scan: numbered from 5
# on at subgroup 2, the invariants of subgroups 2 and 3 are visited.
set loop_command {print "visited"}
start subgroup 2 5
scan hodge_numbers later
Scan Invariants 5 6
