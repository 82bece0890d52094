# The transpose of the simple-current invariant of X is that of X^T over the same group: it is
# described so, and its boundaries are counted as for any simple-current invariant. On
# su(3)_1 x su(3)_1 invariant 4 is a non-symmetric automorphism of the Z3 x Z3 currents with one
# Ishibashi label; its transpose is the inverse automorphism (the product of the two is the
# diagonal invariant), again with one Ishibashi label and one boundary. With "Reject permutations"
# off the search itself lists both: the transpose of one is found stored as the other.
set Super off
tensor
reset tensor
g a 2 1
g a 2 1
compute spectrum
select invariant 4
transpose
browse bulk_invariant
total ishibashi
total boundaries
multiply 4 Invariant_1
set Reject permutations off
collect simple_current_invariants
transpose Invariant_6
transpose Invariant_7
select invariant Invariant_7
total boundaries
# su(3)_1 x su(3)_2 with "Reject permutations" off: invariant 6 is a non-symmetric extension with
# two Ishibashi labels, and so two boundaries, as its transpose, whose left and right chiral
# algebras are those of invariant 6 exchanged.
reset tensor
g a 2 1
g a 2 2
compute spectrum
set Reject permutations off
select invariant 6
browse bulk_invariant
total ishibashi
total boundaries
transpose
browse bulk_invariant
total ishibashi
total boundaries
