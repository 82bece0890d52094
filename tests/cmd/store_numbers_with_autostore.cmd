# With "Autostore" on a number is a storage number: it names the stored "Invariant_N", whatever
# stored it. On su(3)_1 x su(3)_1 a fresh process gives for "select invariant N" 3 Ishibashi
# labels (the trace of Z) for N = 1 and 2 and 1 for N = 3 and 4 (invariant 4 is a rotation of
# order 4 pairing 1 with 3, invariant 1 pairs 1 with 2 and fixes 0, 3, 6).
set Super off
tensor
reset tensor
g a 2 1
g a 2 1
compute spectrum
select invariant 4
store
set Autostore on
# The rotation stored by hand as "Invariant_1", with the number that builds it: 1 label, not
# the diagonal invariant's 9.
select invariant 1
total ishibashi
browse MIPF
# No record is named "Invariant_2": the search stores what it meets under the free names, and
# the first new invariant (a fresh process's invariant 1) is "Invariant_2".
select invariant 2
total ishibashi
browse invariants
# An invariant stored by hand or made by an operation with "Autostore" on has no number: its
# number would build another invariant in a fresh run. Scan number 3 (1 label) stored so is
# "Invariant_3", which the number 3 reaches, with no "MIPF identifier" (selected while another
# invariant is in force, so that the record itself is shown).
set Autostore off
select invariant 3
set Autostore on
store
select invariant 1
select invariant 3
total ishibashi
browse MIPF
# The conjugate of the rotation is new: "Invariant_4", with no number either.
conjugate 1
browse invariants
select invariant 4
browse MIPF
