# A primary selection limits what is shown of an invariant and what the current one's amplitudes
# run over, never what is stored: "store", "conjugate", "transpose" and "multiply" of invariants
# chosen under one store whole invariants, read below after the selection is reset.
# su(2)_16: the D-type invariant (0+16)^2 + (2+14)^2 + (4+12)^2 + (6+10)^2 + 2 (8)^2 in Dynkin
# labels has 8 + 2 = 10 Ishibashi labels and, as a simple-current invariant, 10 boundaries.
set Super off
algebra a 1 16
set primary_selection tachyons
select invariant 1
store Mine
reset selection
select diagonal_invariant
select invariant Mine
browse bulk_invariant
total ishibashi
total boundaries
# su(3)_1 x su(3)_1 (9 fields): invariant 4 is the automorphism s with s(1) = 3, s(3) = 2,
# s(2) = 6, s(6) = 1, s(4) = 5, s(5) = 8, s(8) = 7, s(7) = 4, fixing 0, of order 4. Under the
# vacuum selection, which keeps the vacuum row alone, its transpose is s^-1, s s = C the charge
# conjugation (1 and 2, 3 and 6, 4 and 8, 5 and 7 exchanged), its conjugate s C = s^3 = s^-1
# again, and s s^-1 the diagonal invariant. The products are printed as they are made.
tensor
reset tensor
g a 2 1
g a 2 1
compute spectrum
set primary_selection vacuum
select invariant 4
transpose 4 Inverse
conjugate 4 Conjugate
multiply 4 4 Square
multiply 4 Inverse
reset selection
browse bulk_invariant Inverse
browse bulk_invariant Square
select invariant Square
total ishibashi
total boundaries
# A symmetric invariant in force is its own transpose: "transpose" of it under a selection stores
# it whole and leaves it in force, whole too once the selection is reset. su(2)_6 x su(2)_2 (21
# fields), with permutations kept: invariant 1, of the currents (0,1), is the identity matrix, 21
# Ishibashi labels. su(4)_1 x su(4)_1 (16 fields): invariant 3 is the extension by the current
# 10 of weight 1, (0+10)^2 + (2+8)^2 + (5+15)^2 + (7+13)^2, 8 labels.
tensor
reset tensor
g a 1 6
g a 1 2
compute spectrum
set Reject permutations off
set primary_selection massless
select invariant 1
transpose
reset selection
browse bulk_invariant
set Reject permutations on
tensor
reset tensor
g a 3 1
g a 3 1
compute spectrum
set primary_selection massless
select invariant 3
transpose
reset selection
browse bulk_invariant
