set Super off
algebra a 1 4
search generic_sm
search generic_sm 0 3
search standard_model
search sm_solution 0 1
branescan
set Super on
search generic_sm
set Super on
search standard_model
set Super on
branescan
system ls -A ~
