# Model 17 lies on 122224 with invariant 43: stacks on the boundaries 2, 7, 12, 17 of orientifold
# 0, images 3, 8, 13, 18. Their intersections and tensor counts all vanish, as the record says,
# so nothing is reported before the spectrum: a non-chiral open spectrum, no chiral state, and the
# check of the quark doublets ends the background run.
set ModelDir ~/db
browse standard_model 17
