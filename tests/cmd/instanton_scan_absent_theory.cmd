# The instanton scan refuses a line naming a tensor product that is no code of the table (whose
# decoder's own report would end this file) or an invariant its product does not have (999 of
# "build cy 122224"), and goes on with the next line of the model; the second line of invariant
# 999 is refused without building it again. The last line fits no orientifold of invariant 43.
system printf '5 12345 36 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_5 0\n5 122224 999 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_5 0\n5 122224 999 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_5 0\n5 122224 43 12 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > i.models
scan instanton i.models 5
print finished
