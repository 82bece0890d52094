# A new process scans the range-tagged models of an earlier "search generic_sm 0 40" (the
# process's own output name has no range tag): the cases of their own incomplete ".analysed" are
# read, so model 5 is not solved again, and model 3 is written beside it. Its ".analysed" is of
# the settings of this scan: their record is the one of x.analysed, of the same invariant.
system mkdir -p ~/N_Tensor122224
system printf '3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > ~/N_Tensor122224/'Susy_MIPF__043[0:40].models'
system printf '5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 -2\n' > ~/N_Tensor122224/'Susy_MIPF__043[0:40].analysed'
system cp x.settings ~/N_Tensor122224/'Susy_MIPF__043[0:40].settings'
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043[0:40].models
print scanned
system cat ~/N_Tensor122224/'Susy_MIPF__043[0:40].analysed'
system ls ~/N_Tensor122224
