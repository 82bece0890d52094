# The boundary search treats the diagonal invariant of su(3) at level 3 as exceptional: its ten
# boundaries are numbered by the set it found, not by the primaries (the vacuum annulus pairs 0/1,
# 3/4, 5/6 and 7/8 and leaves 2 and 9 alone). Their conjugates are sought from label 0 up, and the
# group types of the simple-current reading (self-conjugate Cardy boundaries 0 and 9) give way to
# those of the new numbering. Both readings give the same tadpole rows.
algebra a 2 3
browse CP
browse tadpole equations
search boundaries
browse CP
browse tadpole equations
solve tadpole
