# A scan takes the invariant an earlier scan of the process built only as a new process would take
# it: collected with the switches recorded beside its own input. On 122224 invariant 43 has 200
# Ishibashi labels when collected with permutations kept, as recorded in a/, and 40 when collected
# without, as without a record (b/): boundary 50 is one of the first only. (The lines of both
# files go to the invariant's own ".analysed", models 1 and 2: the results of the first
# collection are moved aside, with a line naming the switch, before those of the second are
# written.)
system mkdir a b
system printf 'set selection symmetric on\nset reject permutations off\nselect invariant 43\n' > a/Susy_MIPF__043.mipf_data
system printf '1 122224 43 0 50 -1 -1 -1 99 0 0 0 U1_V_0_1 0\n' > a/m.txt
system printf '2 122224 43 0 50 -1 -1 -1 99 0 0 0 U1_V_0_2 0\n' > b/m.txt
scan tadpoles a/m.txt
scan tadpoles b/m.txt
scan instanton a/m.txt 1
scan instanton b/m.txt 2
