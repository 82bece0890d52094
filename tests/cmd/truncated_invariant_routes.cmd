# An invariant chosen under a primary selection has rows for the selected fields only, marked so
# that it is built whole before a boundary command reads it. The mark goes with the rows on every
# route that moves or rebuilds them: "set Reject permutations" (a real change) and "reset
# invariants" make a copy of the invariant in force current, and "make bulk exceptional" turns it
# into an exceptional one. su(3)_1 x su(2)_2 has 9 fields; its invariant 1, of the Z6 currents,
# pairs 1 with 5, 2 with 4 and 7 with 8 and keeps 0, 3 and 6 diagonal: as a simple-current
# invariant it has as many boundaries as Ishibashi labels, 3, each way.
set Super off
tensor
reset tensor
g a 2 1
g a 1 2
compute spectrum
set primary_selection massless
select invariant 1
set Reject permutations off
browse bulk_invariant
total ishibashi
total boundaries
set Reject permutations on
set primary_selection massless
select invariant 1
reset invariants
total ishibashi
total boundaries
set primary_selection massless
select invariant 1
make bulk exceptional
total ishibashi
total boundaries
# With "Autostore" on, each invariant the search meets is stored, whole, whatever the selection:
# su(3)_1 x su(3)_1 under the vacuum selection stores its 5 invariants, which the truncated rows
# alone would take for 2, and invariant 4 is found, an automorphism with 1 boundary.
tensor
reset tensor
g a 2 1
g a 2 1
compute spectrum
set primary_selection vacuum
set Autostore on
select invariant 4
total invariants
browse invariants
total boundaries
reset selection
select invariant Invariant_2
browse bulk_invariant
