# An exceptional invariant whose boundaries were never searched has no reflection coefficients:
# an intersection is refused at the first coefficient it needs (and, being an error, ends the
# background run), with no figure made of the missing ones.
build cy 123418
select invariant 3
make bulk exceptional
Intersect 0 1
