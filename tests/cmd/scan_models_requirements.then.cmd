system cd ~/N_Tensor122224 && ls && cat *.models *.analysed *.settings | md5sum | cmp - ~/before && echo the files are as they were
build cy 122224
set Selection symmetric on
set Reject permutations on
set require left 2
collect simple_current_invariants
set SM_search Nfamily 0
select invariant 2
search generic_sm 0 1
system cd ~/N_Tensor122224 && ls && cmp ~/whole 'Susy_MIPF__002[0:1].analysed' && echo the results of the search never cut
# The results of a scan of lines that are not a ".models" go to the ".analysed" of the invariant
# it builds: results there recorded with the requirement (here those of the search, under the
# invariant's name without a range) are of another invariant, and are moved aside, naming it.
system cd ~/N_Tensor122224 && head -3 ~/whole > Susy_MIPF__002.analysed && cp 'Susy_MIPF__002[0:1].settings' Susy_MIPF__002.settings && sed -n 4,5p ~/whole | sed 's/ -*[0-9]*$/ 0/' > ~/lines
scan tadpoles ~/lines
system cd ~/N_Tensor122224 && ls && cat Susy_MIPF__002.analysed && grep Requirements Susy_MIPF__002.settings
# A requirement set after a scan would reach the invariant the scan built, were it taken again:
# the next scan builds its product anew, finds its lines analysed, and records no requirement.
set require left 2
scan tadpoles ~/lines
system grep Requirements ~/N_Tensor122224/Susy_MIPF__002.settings
