scan tadpoles ~/N_Tensor122224/Susy_MIPF__002[0:1].models
system cd ~/N_Tensor122224 && ls && cmp ~/whole 'Susy_MIPF__002[0:1].analysed' && echo the results of the search never cut
# The results of a scan of lines that are not a ".models" go to the ".analysed" of the invariant
# it builds, under the record of that invariant in the output folder: results there recorded with
# the requirement (here those of the search, under the invariant's name without a range) are that
# invariant's, and the scan goes on in them.
system cd ~/N_Tensor122224 && head -3 ~/whole > Susy_MIPF__002.analysed && cp 'Susy_MIPF__002[0:1].settings' Susy_MIPF__002.settings && sed -n 4,5p ~/whole | sed 's/ -*[0-9]*$/ 0/' > ~/lines
scan tadpoles ~/lines
system cd ~/N_Tensor122224 && ls && cat Susy_MIPF__002.analysed && grep Requirements Susy_MIPF__002.settings
