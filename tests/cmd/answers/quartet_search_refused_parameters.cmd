tensor
g d 8 1
current 1
set Super on
compute spectrum
set SM_search new_search on
search sm_solution 0 1 0 0 0 0 0
search standard_model 1 2 3 4 5 6 7 0 1
