# A new process resumes the scan: the incomplete ".analysed" already holds model 5, which is not
# solved again; lines of status -1 and -3 are skipped; the complete scan ends the ".analysed"
# with the end line (the input's own status 0) and removes the ".models".
# The user's output file stays open through the solutions written to the model data files.
file ~/out.txt
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043.models
print finished
file off
system tail -n 2 ~/out.txt
system ls ~/N_Tensor122224
system cat ~/N_Tensor122224/Susy_MIPF__043.analysed
# Another invariant selected in between: the scan builds the line's own again. Its cases are
# those of y.analysed beside the input, which holds none (the invariant's own complete
# ".analysed" is another file), so model 9 is solved and written there.
select invariant 37
system printf '9 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_9 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > y.models
scan tadpoles y.models
system cat y.analysed
# A code that names no tensor product refuses its line alone, before the decoder's report would
# end the background run; the scan completes
system printf '1 999 36 0 0 0 0 0 1 0 0 0 U1_V_0_1 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > x.models
scan tadpoles x.models
print finished
system cat x.analysed
