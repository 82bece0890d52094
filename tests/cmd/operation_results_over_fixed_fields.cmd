# A product or conjugate is told by its whole matrix as the simple-current invariant it is, also
# when some of its fields are fixed by a current outside its group: such a field pairs with its
# partner through a whole coset of currents, and only one of them belongs to the group. On
# so(8)_1 x su(2)_2 the fields are 2v + s (v = 0..3 the so(8) fields, s = 0, 1 isospin 0, 1) and
# 8 + v (isospin 1/2); the eight fields below 8 are the currents, and current 1 (isospin 1) fixes
# the fields 8 .. 11. Invariant 3 is the extension by current 3 (h = 1): (0+3)^2 + (1+2)^2 +
# (10+11)^2, where 10 goes to 11 through current 3 and through current 2 = 3 x 1 alike. The
# product of invariant 2, an automorphism, with invariant 3 is that extension again, a factor of
# it: invariant 3 itself, with its number, six fields with Z_aa = 1, so six Ishibashi labels and
# six boundaries, the ones invariant 3 selected directly has. Invariants 13 and 14 give (0+7)*(0+5) + (1+6)*(1+4) + (9+10)*(9+11), not symmetric, with
# trace 3 (Z_00 = Z_11 = Z_99 = 1): three Ishibashi labels and three boundaries. Every field here
# is self-conjugate, so "conjugate 0" is the diagonal invariant: twelve boundaries.
set Super off
tensor
reset tensor
g d 4 1
g a 1 2
compute spectrum
set Reject permutations off
multiply 2 3 Extension
multiply 13 14 Oblique
conjugate 0 Conjugation
select invariant Extension
browse bulk_invariant
total ishibashi
total boundaries
browse boundary
check completeness
select invariant 3
total boundaries
browse boundary
select invariant Oblique
browse bulk_invariant
total ishibashi
total boundaries
browse boundary
check completeness
select invariant Conjugation
browse bulk_invariant
total boundaries
check completeness
