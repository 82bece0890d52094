# Invariants made by "conjugate", "transpose" and "multiply" are told as the simple-current
# invariants they are, and boundaries are counted for them as for any such invariant. On
# su(3)_1 x su(3)_1 the fields are the points (x,y) of Z3 x Z3 (label 3x+y) with h = (x^2+y^2)/3
# mod 1; invariant 4 is Z(i,j) = delta(i,s(j)) for a rotation s of order 4 that keeps h, and
# s^2 = C. So s C = s^T = s^-1: "conjugate 4" and "transpose 4" are one invariant, again a
# rotation. For a permutation invariant the Ishibashi labels are the fixed points of the
# permutation (the trace of Z): a rotation of Z3 x Z3 fixes (0,0) alone, so one Ishibashi label
# and one boundary; s s = C fixes the self-conjugate field (0,0) alone: one; s s^-1 is the
# diagonal invariant: nine.
set Super off
tensor
reset tensor
g a 2 1
g a 2 1
compute spectrum
select invariant 4
conjugate 4 Inverse
transpose 4 Transposed
select invariant Inverse
browse bulk_invariant
total ishibashi
total boundaries
multiply 4 4 Square
select invariant Square
browse bulk_invariant
total ishibashi
total boundaries
multiply 4 Inverse Unit
browse invariants
# As an exceptional invariant the inverse has the same labels; it is not symmetric, so it has
# no crosscaps, and none are asked of its Klein bottle: the oriented counts are given.
select invariant Inverse
make bulk exceptional
total ishibashi
total boundaries
# With "Reject permutations" off invariant 4 is the reflection r(x,y) = (y,x). Its conjugate
# r C(x,y) = (-y,-x) is another reflection, whose pairs go through the currents (t,t) of one Z3:
# the simple-current invariant of that Z3, with the three fixed points (x,-x) of r C as Ishibashi
# labels.
set Reject permutations off
select invariant 4
conjugate
browse bulk_invariant
total ishibashi
total boundaries
