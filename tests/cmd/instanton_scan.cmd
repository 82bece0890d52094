# The instanton scan on "build cy 122224", invariant 43, orientifold 0 (the scan builds both).
# Model 1 puts stacks a, b, c, d of one brane each on the unitary boundaries 2, 7, 12, 17; model 2
# puts c and d both on 12, which the scan merges into one stack c of two branes; model 3 is model
# 1 on orientifold 1; model 4 names an invariant that is not there, model 5 an orientifold (the
# invariant has 12) and a boundary (it has 40) that are not there.
system printf '1 122224 43 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_1 -1\n2 122224 43 0 2 7 12 12 1 1 1 1 U1U1U2_VVV_0_2 -1\n3 122224 43 1 2 7 12 17 1 1 1 1 O1O1O1S2_VVVV_1_3 -1\n4 122224 999 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_4 -1\n5 122224 43 12 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_12_5 -1\n5 122224 43 0 2 7 12 40 1 1 1 1 U1U1U1U1_VVVV_0_5 -1\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > i.models
# Without requirements: the table of every boundary m <= m^c, and no tadpoles are solved
scan instanton i.models 1
# For a real instanton m, I(m, x^c) = I(x, m): the pair (I(m,x^c), I(m,x)) of the table holds the
# full intersection and its reverse, as a direct computation of I(15,17) and its chirality shows
Intersect 15 17
Intersect 15 18
Intersect 2 8
# The O1 instanton 15 (annulus 3 = Moebius 3) has the pairs (0,4) with a and (6,2) with d: the
# only real instanton that meets both requirements; its hidden sector is solved
set instanton intersection a 0 4
set instanton intersection d 6 2
scan instanton i.models 1
# The hidden stack 4 of the solution has no intersection with the instanton: no zero modes
Intersect 15 4
# Another theory made current in between: the scan builds its tensor product and invariant again
# instead of reading the new theory's boundaries as those of the model
single
algebra a 2 1
# Model 2 has no stack d after the merge: only a, b and c are listed, and the requirement of d,
# which an absent stack (pairs 0 0) cannot meet, leaves no candidate
scan instanton i.models 2
# An invariant that cannot be built leaves its line without a table (rather than the table of
# the invariant before under its number)
scan instanton i.models 4
# Lines naming an orientifold or a boundary that is not there are reported and left
scan instanton i.models 5
# On orientifold 1 boundary 2 is its own conjugate: two different numbers required of its stack
# a are refused, which ends the background run
set instanton intersection a 2 3
scan instanton i.models 3
