# Nothing was written: no ".mipf_data", no ".none". The same refusal for a dangling link in place
# of the shared "Models.list".
system ls ~/N_Tensor122224
system rmdir ~/N_Tensor122224/Susy_MIPF__036.analysed
system ln -s ~/nowhere/Models.list ~/Models.list
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 36
search generic_sm
