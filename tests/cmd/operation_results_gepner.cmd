# On the Gepner model 122224 the conjugate of invariant 7 is a simple-current invariant: fields
# fixed by currents of its group pair through several currents each, and its X matrix is not read
# off the other fields' pairs alone. It is told as a simple-current invariant (not a symmetric
# one), and as for every simple-current invariant its boundaries are complete: as many as its 32
# Ishibashi labels.
set Super on
build cy 122224
conjugate 7 Conjugate
select invariant Conjugate
total ishibashi
total boundaries
check completeness
browse boundary
