# A process that searched no range scans the range-tagged models left by "search generic_sm":
# only the files of that range are read and written. The invariant's untagged files, those of a
# whole-invariant search that may still run (".pre_models", an incomplete ".models" and its
# ".analysed"), are neither read nor moved aside.
system mkdir -p ~/N_Tensor122224
system printf '3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n' > ~/N_Tensor122224/Susy_MIPF__043.pre_models
system printf '3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n' > ~/N_Tensor122224/Susy_MIPF__043.models
system printf '3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 -2\n' > ~/N_Tensor122224/Susy_MIPF__043.analysed
system printf '3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > ~/N_Tensor122224/'Susy_MIPF__043[0:20].models'
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043[0:20].models
print scanned
system ls ~/N_Tensor122224
system cat ~/N_Tensor122224/'Susy_MIPF__043[0:20].analysed'
# The untagged ".none" of a whole-invariant search that found nothing does not stop a range's scan
system touch ~/N_Tensor122224/Susy_MIPF__043.none
system printf '5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > ~/N_Tensor122224/'Susy_MIPF__043[20:40].models'
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043[20:40].models
print scanned
system cat ~/N_Tensor122224/'Susy_MIPF__043[20:40].analysed'
# The scan of the invariant's own incomplete ".models" resumes from its ".analysed" (model 3 is
# not solved again) and moves neither aside; the search's ".pre_models" stays. Model 5, solved
# here as in the range's scan, keeps one block in its model data file. Without its end
# line the ".models" may still grow: it stays, and ".analysed" gets no end line. Its ".analysed"
# is of the settings of this scan: their record is the one the range's scan wrote.
system rm ~/N_Tensor122224/Susy_MIPF__043.none
system cp ~/N_Tensor122224/'Susy_MIPF__043[0:20].settings' ~/N_Tensor122224/Susy_MIPF__043.settings
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043.models
print scanned
system ls ~/N_Tensor122224
system cat ~/N_Tensor122224/Susy_MIPF__043.analysed
