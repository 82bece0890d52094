# Two groups of 16 currents of the Gepner model 122224 give the matrix of invariant 229: its own
# (with current 26) and one with current 16 in its place, a group no number is built over. The
# conjugate of invariant 1 has that matrix, and is told over invariant 229's group, with the
# orientifolds that group gives, whether invariant 229 is stored or not.
build cy 122224
select invariant 1
conjugate
browse mipf
Total Orientifolds
reset invariants
select invariant 229
store s
select invariant 1
conjugate
Total Orientifolds
# The conjugate of invariant 2 has the matrix of invariants 196 and 199, over two groups (the same
# currents, another X matrix) with other orientifolds: it is told over 196's, the first, and
# with invariant 199 stored it is not found "already present" as that.
reset invariants
select invariant 199
store s199
select invariant 2
conjugate
browse mipf
Total Orientifolds
