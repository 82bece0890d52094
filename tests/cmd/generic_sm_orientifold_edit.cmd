# A search goes over the orientifolds as listed, whatever the orientifold in force: K = 9 set after
# "select orientifold 1" on invariant 17 of 12466 changes the user's own record, which
# is orientifold 4's choice, and entry 1 (K = 1) stays as listed, with its candidate of colour
# stack 18 (the line of orientifold 1 in ".analysed"). The search writes the files that the same
# search without the edit writes in a fresh process and database (the file .then.cmd), and leaves
# the edited choice in force.
build cy 12466
set SM_search Nfamily 2
collect simple_current_invariants
select invariant 17
browse orientifolds
select orientifold 1
set kleinbottle 9
browse current orientifold
identify orientifold
search generic_sm 18 19
system cat ~/N_Tensor12466/"Susy_MIPF__017[18:19].analysed"
browse orientifolds
browse current orientifold
system mv ~/N_Tensor12466 ~/edited && mv ~/Models.list ~/edited
