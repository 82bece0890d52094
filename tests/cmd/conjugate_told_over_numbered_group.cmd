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
