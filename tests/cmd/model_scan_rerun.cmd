# A second scan of a file not named ".models" finds each of the two lines analysed before, in the
# invariant's ".analysed" (which it leaves without an end line), and the message names that file.
system printf '3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n' > m.txt
scan tadpoles m.txt
print scanned
scan tadpoles m.txt
print rescanned
system cat ~/N_Tensor122224/Susy_MIPF__043.analysed
