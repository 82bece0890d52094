# The lines of a generic search's ".models" are the candidates of the settings its record holds:
# a scan takes those settings from it, whatever the user's. On 122224, invariant 43, colour stack
# 0: a search for any number of families finds 48 candidates; for two, none. Cut as a kill in its
# scan leaves it (".models" with every candidate and its end line, ".analysed" with all but the
# last three results), the search is taken up by a scan typed after "set SM_search Nfamily 2": the
# scan says that it takes the number of families from the record, scans for any number, and
# completes the results as the search never cut wrote them. The two families are the user's again
# after it: the search that follows, for two, moves those files aside and ends as a fresh one. The
# second start goes on from there.
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 43
set SM_search Nfamily 0
search generic_sm 0 1
system cd ~/N_Tensor122224 && cp 'Susy_MIPF__043[0:1].analysed' ~/whole && grep -v name ~/whole | sed 's/ -*[0-9]*$/ 0/' > 'Susy_MIPF__043[0:1].models' && tail -1 ~/whole >> 'Susy_MIPF__043[0:1].models' && head -45 ~/whole > 'Susy_MIPF__043[0:1].analysed'
set SM_search Nfamily 2
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043[0:1].models
system cd ~/N_Tensor122224 && ls && cmp ~/whole 'Susy_MIPF__043[0:1].analysed' && echo the results of the search never cut
search generic_sm 0 1
