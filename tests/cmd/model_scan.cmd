# The model scan over hand-written model lines of "build cy 122224", invariant 43 (the scan builds
# both itself). A file without ".models" in its name: its statuses are ignored, its results go to
# the invariant's own ".analysed", which gets no end line (only the invariant's ".models" holds all
# its candidates); the input stays. Each accepted
# solution is appended to the model data file named by its spectrum code in the output directory.
# The lines solved hold one brane on boundary 0 (an O(1) stack) that the hidden sector completes.
system printf '7 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_7 -1\n' > m.txt
scan tadpoles m.txt
system ls m.txt ~ ~/N_Tensor122224
system cat ~/N_Tensor122224/Susy_MIPF__043.analysed
system grep -c "Standard model spectrum nr: 7" ~/U1_V_0_7
system tail -n 1 ~/U1_V_0_7
system rm ~/N_Tensor122224/Susy_MIPF__043.analysed
# A scan of one model number appends its result and keeps the input, without an end line
system printf '1 122224 43 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_1 -1\n2 122224 43 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_2 -3\n3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > ~/N_Tensor122224/Susy_MIPF__043.models
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043.models 5
system ls ~/N_Tensor122224
system cat ~/N_Tensor122224/Susy_MIPF__043.analysed
# A bulk invariant that is not there refuses its lines, each with status 0 in the results: none
# is solved on the invariant before
system printf '7 122224 999 0 0 0 0 0 1 0 0 0 U1_V_0_7 0\n8 122224 999 0 0 0 0 0 1 0 0 0 U1_V_0_8 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > n.models
scan tadpoles n.models
system cat n.analysed
