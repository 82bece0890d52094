# Second start: the files stand as they were. On invariant 3 itself, whose orientifolds are listed,
# the record names another invariant: the earlier files are moved aside and the search runs.
system ls ~/N_Tensor123418
build cy 123418
select invariant 3
search generic_sm
system ls ~/N_Tensor123418
