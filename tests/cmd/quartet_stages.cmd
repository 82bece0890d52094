# The hidden-sector stages on the Gepner model 123418 with its third simple-current invariant.
# With "SM_search Nfamily" 0 the stacks a and d meet c and the weak stack without chirality, which
# gives quartets on this model (none for 1 to 3 families). On orientifold 1, type 5 gives 78
# quartets; none has a hidden sector that cancels its tadpoles, so each group ends with all its
# quartets without solution, and the statistics line balances: 78 found, 78 without solution in
# store or compare mode.
build cy 123418
collect simple_current_invariants
select invariant 3
set SM_search Nfamily 0
set SM_search new_search on
search sm_solution 1 5
system grep "Type 5" ~/N_Tensor123418/Susy_MIPF__003.stat
system ls ~/N_Tensor123418
# With "SM_search No_frac" on only stage 0 runs, and it is the last stage: every quartet is
# closed there and counted, so no quartet is left unanalysed and the line balances again.
set SM_search No_frac on
search sm_solution 1 5
system grep "Type 5" ~/N_Tensor123418/Susy_MIPF__003.stat
system ls ~/N_Tensor123418
