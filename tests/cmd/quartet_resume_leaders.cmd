# A resumed quartet search writes the solutions of a search never stopped. On the Gepner model
# 22266 with its simple-current invariant 36, one family and the Pati-Salam types, the search of
# type 14 on orientifold 0 writes 28 solutions; its ".msol" cut after the 21st is resumed. Solution
# 22 is quartet (30,223,241) and 23 is (30,196,198) in the search never stopped: the resume solves
# again, without writing them, the quartets whose solutions are on file, so that each group elects
# the leader it elected there, instead of (34,223,241) and (34,196,198), whose right-hand sides
# came first once the quartets solved before the stop were skipped. The file then holds 28 lines.
# The ".stat" is that of the search killed at that point: its header with the record of the
# search's settings, and the invariant's line.
system mkdir -p ~/N_Tensor22266 && cp quartet_resume_leaders.msol ~/N_Tensor22266/Susy_MIPF__036.msol
system cp quartet_resume_leaders.stat ~/N_Tensor22266/Susy_MIPF__036.stat
build cy 22266
collect simple_current_invariants
select invariant 36
set SM_search Nfamily 1
set SM_search pati-salam on
set SM_search new_search off
search sm_solution 0 14
system grep -e "Solution nr. 22" -e "Solution nr. 23" -e "Solution nr. 24" ~/N_Tensor22266/Susy_MIPF__036.hsol
system wc -l < ~/N_Tensor22266/Susy_MIPF__036.msol
