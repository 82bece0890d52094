# A resumed quartet search appends to the files of the earlier one: one that cannot be opened for
# appending (here a folder in place of ".stat") refuses the search before it does any work, with a
# report naming the file; the refusal ends the background run with exit code 1.
system mkdir -p ~/N_Tensor/Susy_MIPF__000.stat
tensor
g d 8 1
current 1
set Super on
compute spectrum
search standard_model
