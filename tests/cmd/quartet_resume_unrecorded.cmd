# A quartet search goes on only from files whose ".stat" records the settings it runs with; files
# whose settings cannot be told are moved aside as those of other settings are, with a line naming
# them, and the search writes its own afresh, header and record included. On the Gepner model
# 12466 with its simple-current invariant 17 and two families, type 14 on orientifold 1 with
# boundary a = 28 has three solutions.
build cy 12466
collect simple_current_invariants
select invariant 17
set SM_search Nfamily 2
set SM_search new_search on
search sm_solution 1 14 28
# Without its ".stat", ".msol" and ".hsol" are moved aside: the search does not append to them.
system rm ~/N_Tensor12466/Susy_MIPF__017.stat
set SM_search new_search off
search sm_solution 1 14 28
system ls ~/N_Tensor12466
system grep -c "^Search settings: SM_search Nfamily 2" ~/N_Tensor12466/Susy_MIPF__017.stat
system wc -l < ~/N_Tensor12466/Susy_MIPF__017.msol
# A ".stat" without its header (as such a resume left it in earlier versions) records nothing.
system sed -i '1,/^>/d' ~/N_Tensor12466/Susy_MIPF__017.stat
search sm_solution 1 14 28
# A record of an earlier version, without the settings recorded since, cannot tell them.
system sed -i 's/. MIPF random.*$//' ~/N_Tensor12466/Susy_MIPF__017.stat
search sm_solution 1 14 28
system ls ~/N_Tensor12466
# With current 2 forbidden in the left chiral algebra, number 17 is another invariant (generator 9
# where the first has 5): the files of the first are moved aside and the search is of the second.
set forbid left 2
collect simple_current_invariants
select invariant 17
search sm_solution 1 14 28
system grep -h "^>" ~/N_Tensor12466/Susy_MIPF__017.stat_3 ~/N_Tensor12466/Susy_MIPF__017.stat
system grep -c "Number of solutions added" ~/N_Tensor12466/Susy_MIPF__017.stat
