# A scan builds the product of its lines anew, which clears the currents required before it, and
# puts the requirements of the record of the search that found the lines on it, so that "select
# invariant N" there is the search's invariant: on 122224 with the left chiral algebra required to
# hold current 2, invariant 2 is another one than without (160 boundaries under the requirement,
# 400 without). The candidates of a search under that requirement (56 on colour stack 0), cut as a
# kill in its scan leaves them, are taken up by a scan in a fresh process (the second start), which
# collects the invariants under the requirement and completes the results as the search never cut
# wrote them.
build cy 122224
set Selection symmetric on
set Reject permutations on
set require left 2
collect simple_current_invariants
set SM_search Nfamily 0
select invariant 2
search generic_sm 0 1
system cd ~/N_Tensor122224 && cp 'Susy_MIPF__002[0:1].analysed' ~/whole && grep -v name ~/whole | sed 's/ -*[0-9]*$/ 0/' > 'Susy_MIPF__002[0:1].models' && tail -1 ~/whole >> 'Susy_MIPF__002[0:1].models' && head -3 ~/whole > 'Susy_MIPF__002[0:1].analysed'
