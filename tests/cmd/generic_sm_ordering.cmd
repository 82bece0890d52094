# A search refuses, before any work, to number models into a database written with another
# simple-current ordering than the one in force. The output directory (HOME) holds a database
# marked with the older ordering ("ZNX"): the search with the present one is refused (which ends
# the background run) and nothing is written. The second start finds no output of the search.
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 36
system echo ZNX > ~/Models.ordering
search generic_sm 0 40
