# Files cut within a line or a block by a process that ended while writing them (killed, or at a
# file-size limit) are mended before the next run writes to them ("build cy 122224", invariant
# 43). The search's ".mipf_data" ends with a record cut within "select invariant 43": glued to the
# record the search appends, it would name invariant 4. The cut line is dropped.
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 43
system mkdir -p ~/N_Tensor122224
system printf 'build cy 122224\nset selection symmetric on\nset reject permutations on\nselect invariant 4' > ~/N_Tensor122224/Susy_MIPF__043.mipf_data
search generic_sm
system cat ~/N_Tensor122224/Susy_MIPF__043.mipf_data
# A model data file ending with a solution block cut short: the scan that solves the line again
# drops the cut block before it writes the whole one, and the file is the one a scan never cut
# leaves
system printf '7 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_7 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > m.models
scan tadpoles m.models
system cp ~/U1_V_0_7 whole
system truncate -s 700 ~/U1_V_0_7
system printf '7 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_7 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > n.models
scan tadpoles n.models
system cmp whole ~/U1_V_0_7 && echo the model data file is whole
