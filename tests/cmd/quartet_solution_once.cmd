# Each quartet solution is written once. On the Gepner model 14444 with its 16th symmetric,
# permutation-free simple-current invariant, two families, type 5 on orientifold 1 and boundary
# a = 81, the 14 quartets form one group. Its leader and the seven quartets of other profiles
# compared with it are each solved by their own first bound analysis at stage 0, the compared
# ones while they wait in compare mode: each is closed there as solved (counted under compare
# mode) instead of staying at the stage and being written again with each later leader. The six
# others share a solved profile and are done. So ".msol" holds 8 lines, no two alike once the bar
# code, the solution number and the version are masked, and the statistics file counts 8
# solutions: 1 solved in store mode, 7 in compare mode, 6 done.
build cy 14444
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 16
set SM_search Nfamily 2
set SM_search new_search on
search sm_solution 1 5 81
system wc -l < ~/N_Tensor14444/Susy_MIPF__016.msol
system sed -E 's/( +[0-9]+)( +[0-9]+)( +[0-9]+)$//' ~/N_Tensor14444/Susy_MIPF__016.msol | sort | uniq -d | wc -l
system tail -n 4 ~/N_Tensor14444/Susy_MIPF__016.stat | sed -E -f quartet_stat_mask.sed
# A damaged second line (a negative first integer) loses only itself: the resumed search reads
# the lines after it too, solves the group again as the search never stopped did, finds every
# spectrum on file and adds no solution.
system sed -i '2i -5 1 2 3' ~/N_Tensor14444/Susy_MIPF__016.msol
set SM_search new_search off
search sm_solution 1 5 81
system wc -l < ~/N_Tensor14444/Susy_MIPF__016.msol
system grep "Number of solutions added" ~/N_Tensor14444/Susy_MIPF__016.stat | sed -E -f quartet_stat_mask.sed
