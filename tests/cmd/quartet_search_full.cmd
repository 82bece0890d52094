# The whole quartet search over the standard eight types on the Gepner model 123418 with its third
# simple-current invariant (140 boundaries in 48 classes, four orientifolds of positive tension).
# Every chirality of a pair of boundaries of this invariant is even ("Intersect 0:139 0:139" gives
# 0, +-2, ..., +-10), so no boundary has a partner in three net families: no c stack enters the
# pair tree, every type reports no quartets, no type is non-preferred, and the statistics file
# holds the header and the invariant's line only. A second search from scratch prints the same
# and moves the first statistics file aside.
build cy 123418
collect simple_current_invariants
select invariant 3
set SM_search new_search on
search standard_model
system sed -E -f quartet_stat_mask.sed ~/N_Tensor123418/Susy_MIPF__003.stat | tail -n 5
search standard_model
system ls ~/N_Tensor123418
