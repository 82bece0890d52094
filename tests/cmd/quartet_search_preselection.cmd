# The orientifold and boundaries that "search sm_solution" names hold for its own search only. On
# the Gepner model 123418 with its third simple-current invariant, after a search on orientifold 1
# with boundary a = 0, a search of all orientifolds (of type 5, or of every type) considers the
# four orientifolds and every boundary: no "Boundary selection" line, and the statistics file
# records "orientifold *" and "boundaries * * * *".
build cy 123418
collect simple_current_invariants
select invariant 3
set SM_search new_search on
search sm_solution 1 5 0
search standard_model 5
system grep -o "orientifold .*" ~/N_Tensor123418/Susy_MIPF__003.stat
search sm_solution 1 5 0 2
search standard_model
system grep -o "orientifold .*" ~/N_Tensor123418/Susy_MIPF__003.stat
