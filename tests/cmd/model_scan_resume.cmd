# The model scan reads the cases already analysed from the ".analysed" beside its input, the file
# it writes its results to. x.analysed, left by an earlier scan of x.models while that held model
# 3 alone (without its end line, so that it stays), holds model 3: the scan of x.models does not
# solve it again, solves model 5 and completes x.analysed. The ".analysed" of the invariant's
# output name is neither read nor written.
system printf '3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n' > x.models
scan tadpoles x.models
system printf '3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > x.models
scan tadpoles x.models
print scanned
system cat x.analysed
system test -e ~/N_Tensor122224/Susy_MIPF__043.analysed || echo no .analysed of the invariant
# Lines that do not fit the built invariant are refused, each with its message and status 0 in
# the results, and the scan goes on: boundary labels outside its 40 boundaries (99, -7), a stack
# after an absent one, orientifolds it does not have (99, -1), a negative multiplicity. The last
# line is model 5 again: this file's own ".analysed" does not hold it, so it is solved here, and
# its model data file keeps its block once (the one of the scan of x.models is dropped for it).
system printf '11 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_11 0\n12 122224 43 0 -7 0 0 0 1 0 0 0 U1_V_0_12 0\n13 122224 43 0 0 -1 0 0 1 0 1 0 U1_V_0_13 0\n14 122224 43 99 0 0 0 0 1 0 0 0 U1_V_0_14 0\n15 122224 43 -1 0 0 0 0 1 0 0 0 U1_V_0_15 0\n16 122224 43 0 0 0 0 0 -1 0 0 0 U1_V_0_16 0\n5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > bad.models
scan tadpoles bad.models
print scanned
system cat bad.analysed
# Invariant -1 is one without a number, which a search records by its matrix: a scan cannot build
# it, and keeps the line for the search of that invariant, the input and its results incomplete;
# the background run ends as on an error, with the way on.
system printf '17 122224 -1 0 0 0 0 0 1 0 0 0 U1_V_0_17 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > none.models
scan tadpoles none.models
print scanned
system cat none.analysed
