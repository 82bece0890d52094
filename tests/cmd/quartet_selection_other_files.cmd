# A search of one boundary a finds other hidden sectors for its quartets than the search of every
# boundary a, not a part of its solutions: on the Gepner model 12466 with its invariant 17 and
# two families, "search sm_solution 1 14" (orientifold 1, type 14) writes 3 solutions, and
# "search sm_solution 1 14 28" 3, of which 2 are not among those. So neither search takes the other's
# files: the search of one boundary moves aside those of the search of all, cut after its first
# solution as a kill leaves them, and that search, run again, moves aside the files of the search
# of one boundary and ends with the solutions of one never cut.
build cy 12466
set SM_search Nfamily 2
collect simple_current_invariants
select invariant 17
search sm_solution 1 14
system mkdir whole && cp ~/N_Tensor12466/Susy_MIPF__017.msol whole/
system head -1 whole/Susy_MIPF__017.msol > ~/N_Tensor12466/Susy_MIPF__017.msol && sed -i '/^> /q' ~/N_Tensor12466/Susy_MIPF__017.stat
search sm_solution 1 14 28
search sm_solution 1 14
system ls ~/N_Tensor12466
# The solutions without bar code, number and version: those in one of the two files only.
system awk '{NF -= 3} 1' whole/Susy_MIPF__017.msol ~/N_Tensor12466/Susy_MIPF__017.msol | sort | uniq -u | wc -l
