# A Hodge scan builds each invariant for the fields of weight one alone; its lines must be those of
# the invariants built whole. "account heterotic" on each invariant of a plain scan of the quintic
# 33333, with no primary selection, gives the count to match; a collection stores the invariants
# whole. Mirror pairs, such as (17,21) and (21,17), have the same number of singlets.
build cy 33333
set OutputDir ~/whole
set loop_command {account heterotic 0}
scan simple_current_invariants
set loop_command off
set OutputDir ~/scan
scan hodge_numbers
system head -n 18 ~/scan/33333.hodge | cmp - ~/whole/33333.hodge && echo same lines
system cat ~/scan/33333.hodge_summary
set OutputDir ~/collected
collect hodge_numbers
system cmp ~/scan/33333.hodge ~/collected/33333.hodge && echo same lines
