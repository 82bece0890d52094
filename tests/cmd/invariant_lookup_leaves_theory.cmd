# An invariant named in a check, a browse, a conjugation, a transposition or a product is built
# apart, whether it is given by its number or by a stored name: the current invariant stays, and
# with it its boundaries and what the tadpole conditions find. su(2) level 4 in its diagonal
# invariant has one boundary per primary, 5, and no tadpole solution; the extension by its
# simple current, invariant 1 = (0+1)^2 + 2*(4)^2, has 4 Ishibashi labels and so 4 boundaries.
# answers/invariant_lookup_keeps_orientifold does the same on su(2) level 1 with the Klein bottle
# of current 1 (its one invariant, "00" and "0", the number of its stored record), where the
# orientifold and the tadpole solution U(4096) stay, and where a name that is not stored is
# refused, the run going on: only selecting resets the orientifold.
set Super off
algebra a 1 4
set Tadpole show_solution on
total boundaries
solve tadpole
check invariant 1
browse bulk_invariant 1
transpose 1 Dtype
conjugate 1
multiply 1 1
total boundaries
solve tadpole
browse MIPF
check invariant Dtype
browse bulk_invariant Dtype
conjugate Dtype
transpose Dtype
multiply Dtype 0
total boundaries
solve tadpole
# Numbers past the two invariants: nothing found, nothing changed.
check invariant 7
browse bulk_invariant 007
total boundaries
solve tadpole
# Selecting makes invariant 1 current; look-ups of invariant 0 leave it so.
select invariant 1
total boundaries
check invariant 00
transpose 00
multiply 1 00
total boundaries
solve tadpole
browse MIPF
# A name that is not stored: its one error.
browse bulk_invariant none
