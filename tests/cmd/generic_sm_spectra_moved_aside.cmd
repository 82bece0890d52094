# ".spectra" describes each model a search finds new to the output folder's "Models.list"; one
# found again is described where it was found first. On 6666, invariant 1: colour stack 1 finds
# three candidates of two models, described in the "[1:2]" files; stacks 0 and 1 find the same
# ones, already described, and write no ".spectra". Files moved aside (here for want of their
# record) take their descriptions with them: the search after that describes again the models
# whose descriptions went aside, as the first search, in an empty folder, did; the "[0:2]"
# search, whose models are described in files still in place, again writes none.
build cy 6666
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 1
search generic_sm 1 2
search generic_sm 0 2
system ls ~/N_Tensor6666
system rm ~/N_Tensor6666/'Susy_MIPF__001[1:2].settings' ~/N_Tensor6666/'Susy_MIPF__001[0:2].settings'
search generic_sm 1 2
search generic_sm 0 2
system ls ~/N_Tensor6666
system cd ~/N_Tensor6666 && cmp 'Susy_MIPF__001[1:2].spectra_0' 'Susy_MIPF__001[1:2].spectra' && echo described again as by the first search
