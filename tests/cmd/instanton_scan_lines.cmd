# Model lines the instanton scan cannot take are refused with a message, and the scan goes on with
# the next line ("build cy 122224", invariant 43, orientifold 0, 40 boundaries; the scan builds
# both). Model 1 has no stack b but a stack c after it; model 2 a stack of -1 branes; the scan
# checks them as the model scan does.
system printf '1 122224 43 0 2 -1 12 17 3 2 1 1 U3U2U1U1_VVVV_0_1 -1\n2 122224 43 0 2 7 12 17 3 -1 1 1 U3U2U1U1_VVVV_0_2 -1\n40 122224 43 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_1 -1\n40 122224 43 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_1 -1\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > i.models
set instanton intersection a 0 4
set instanton intersection d 6 2
scan instanton i.models 1
scan instanton i.models 2
# The first line of model 40 puts three branes on a, two on b: with c and d they exceed the
# tadpole bound of the O-plane, which is that line's result (no solution). The scan goes on to the
# second line, one brane on each stack, whose required instanton 15 is found and solved for.
scan instanton i.models 40
print finished
