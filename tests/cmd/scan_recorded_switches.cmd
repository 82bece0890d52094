# The scan rebuilds a line's invariant with the switches its search recorded in ".mipf_data", so
# the number names the invariant searched. On 33333 with permutations kept, invariant 8 has 800
# boundaries; collected symmetric without permutations, as without a record, it has 160.
build cy 33333
set Reject permutations off
collect simple_current_invariants
select invariant 8
search generic_sm 799 800
# Invariant 6's record cannot be read: a folder stands in its place.
system mkdir ~/N_Tensor33333/Susy_MIPF__006.mipf_data
# Labels beyond every invariant are refused with the count of the invariant built: invariant 7
# (no record) and 6 (an unreadable one) as collected by default, then invariant 8 as recorded.
system printf '1 33333 7 0 9000 -1 -1 -1 1 0 0 0 U1_V_0_1 0\n2 33333 6 0 9000 -1 -1 -1 1 0 0 0 U1_V_0_2 0\n3 33333 8 0 9000 -1 -1 -1 1 0 0 0 U1_V_0_3 0\n' > ~/m.txt
