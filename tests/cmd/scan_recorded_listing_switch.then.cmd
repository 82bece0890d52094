# The scan lists the orientifolds as the search's ".mipf_data" records them after the invariant's
# line, and completes the results, and the solutions of the model data files, as the search never
# cut wrote them. Taken up once more in the same process, where the invariant the scan built is
# still current (collected again: the scan put the user's switches back), it does the same.
set SM_search Nfamily 0
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043[0:1].models
system cd ~ && cmp whole/*.analysed N_Tensor122224/*.analysed && cmp whole/U4S2O2_VVV_0_1 U4S2O2_VVV_0_1 && cmp whole/U3S2O2U1_VVVV_0_2 U3S2O2U1_VVVV_0_2 && echo as the search never cut
Total All_orientifolds
system cd ~/N_Tensor122224 && cp ~/cut.models 'Susy_MIPF__043[0:1].models' && cp ~/cut.analysed 'Susy_MIPF__043[0:1].analysed'
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043[0:1].models
system cd ~ && cmp whole/*.analysed N_Tensor122224/*.analysed && cmp whole/U4S2O2_VVV_0_1 U4S2O2_VVV_0_1 && cmp whole/U3S2O2U1_VVVV_0_2 U3S2O2U1_VVVV_0_2 && echo as the search never cut
# Results recorded as of the list of 12 (the switch not changed after the selection) are of
# another search than the one the record beside them lists: the scan lists the orientifolds as the
# search's ".mipf_data" says, which counts before ".settings", moves those results aside, naming
# the switch, and solves the lines afresh.
system cd ~/N_Tensor122224 && cp ~/cut.models 'Susy_MIPF__043[0:1].models' && cp ~/cut.analysed 'Susy_MIPF__043[0:1].analysed' && sed -i 's/^Reject permutations: on .*/Reject permutations: on/' 'Susy_MIPF__043[0:1].settings'
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043[0:1].models
