system ls ~
# A database with records but no marker is older than the marker: written with the older
# ordering, it is refused likewise.
system rm ~/Models.ordering
system echo 1 2 3 > ~/Models.list
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 36
search generic_sm 0 40
