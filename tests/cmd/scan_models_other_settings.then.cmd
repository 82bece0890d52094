# The refused scan left every file as it was, and the run wrote no ".finish".
system cd ~/N_Tensor122224 && ls && cat *.models *.analysed *.settings | md5sum | cmp - ~/before && echo the files are as they were
set SM_search Nfamily 0
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043[0:1].models
system cd ~/N_Tensor122224 && ls && cmp ~/whole 'Susy_MIPF__043[0:1].analysed' && echo the results of the search never cut
set SM_search Nfamily 2
search generic_sm 0 1
set OutputDir ~/fresh
search generic_sm 0 1
system ls ~/N_Tensor122224 ~/fresh/N_Tensor122224
