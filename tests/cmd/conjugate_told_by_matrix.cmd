# A conjugate is told by its matrix alone. On the Gepner model 2101010 the conjugate of invariant
# 48 (an automorphism invariant of all 96 currents) has the matrix of invariant 41, the
# automorphism invariant of the currents 6 and 48 of orders (2,2). The current 6 fixes every
# field it pairs, so no pair goes through it alone: the conjugate is still told as invariant 41
# is told when built by its number, with its currents, torsion, labels and the orientifolds
# these give (those of invariant 41), though invariant 41 was never stored.
build cy 2101010
select invariant 41
browse mipf
select invariant 48
conjugate
browse mipf
browse Orientifolds
