# A file of model lines named without a folder has the record of its invariant's collection
# switches beside it in the working folder: invariant 41 of "build cy 122224" collected with
# permutations kept (the line's label 9000 is refused with the boundary count of the invariant
# built). A line of an invariant without a record says which switches its invariant is taken with.
system printf 'build cy 122224\nset selection symmetric\nset reject permutations off\nselect invariant 41\nspectrum_action\n' > Susy_MIPF__041.mipf_data
system printf '1 122224 41 0 9000 -1 -1 -1 1 0 0 0 U1_V_0_1 0\n2 122224 40 0 9000 -1 -1 -1 1 0 0 0 U1_V_0_2 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > Susy_MIPF__041.models
scan tadpoles Susy_MIPF__041.models
system cat Susy_MIPF__041.analysed
