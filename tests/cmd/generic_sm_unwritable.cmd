# A file the search appends to that cannot be written refuses the search before it starts (the
# refusal ends the background run): found only at the end, it cost the whole search, with its
# candidates numbered into the shared "Models.list" and never scanned. A plain ".analysed" of an
# earlier run would be moved aside; a folder in its place stays.
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 36
system mkdir -p ~/N_Tensor122224/Susy_MIPF__036.analysed
search generic_sm
