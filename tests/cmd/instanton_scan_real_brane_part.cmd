# Two lines of model 7 on invariant 43 of "build cy 122224" (the scan builds both): on orientifold
# 0 brane a (boundary 2) is unitary, on orientifold 1 it is its own conjugate. The distinct numbers
# (1,5) required of stack a may be asked of the first line (its table is made; no instanton has
# that pair with a, so no tadpoles are solved), and can never be met on the second: the scan ends
# there, naming the brane, the setting and the line, and a background run ends as a scan cut
# short does.
system printf '7 122224 43 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_7 -1\n7 122224 43 1 2 7 12 17 1 1 1 1 O1O1O1S2_VVVV_1_7 -1\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > i.models
set instanton intersection a 1 5
scan instanton i.models 7
finish
