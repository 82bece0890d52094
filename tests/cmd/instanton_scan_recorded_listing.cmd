# The instanton scan lists the orientifolds as the search's ".mipf_data" records them after the
# invariant's line. Invariant 43 of 122224, collected symmetric with permutations rejected, has 12
# orientifolds; "set Reject permutations off" after its selection lists 16, where orientifold 6
# (Klein bottle current 16, signs 1 -1 1) is orientifold 5 of the 12 (orientifold 6 of the 12 has
# the signs -1 -1 1). A line on orientifold 6, beside a record that turns the switch off after the
# selection, and the same stacks on orientifold 5, beside a record as earlier versions wrote it,
# give the same table.
system mkdir -p ~/new ~/old
system printf 'build cy 122224\nset selection symmetric\nset reject permutations\nselect invariant 43\nset reject permutations off\nspectrum_action\n' > ~/new/Susy_MIPF__043.mipf_data
system printf 'build cy 122224\nset selection symmetric\nset reject permutations\nselect invariant 43\nspectrum_action\n' > ~/old/Susy_MIPF__043.mipf_data
system printf '1 122224 43 6 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_6_1 -1\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > ~/new/i.models
system printf '1 122224 43 5 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_5_1 -1\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > ~/old/i.models
scan instanton ~/new/i.models 1
Total All_orientifolds
# The invariant the scan built, taken again for the older record, is listed anew as collected; the
# loop range set in between stays the user's.
set loop start 3
scan instanton ~/old/i.models 1
Total All_orientifolds
show loop start
