# Every field of su(2)_16 x su(2)_2 is its own conjugate, so the conjugate of an invariant has the
# invariant's own matrix. Invariants 2 and 4 share one matrix, over the currents (0,2) and
# (0,1,2,3), with other orientifolds. The conjugate of invariant 4 is invariant 4, with its number
# and orientifolds, as its transpose is, and is not found "already present" as invariant 2,
# stored before. A product equal to one of its factors is that factor: invariant 1 has the
# diagonal matrix, so the product of invariants 1 and 4 is invariant 4.
tensor
g a 1 16
g a 1 2
compute spectrum
select invariant 2
store s2
browse Orientifolds
select invariant 4
conjugate
browse mipf
browse Orientifolds
select invariant 4
transpose
browse mipf
reset invariants
multiply 1 4 P
select invariant P
browse mipf
