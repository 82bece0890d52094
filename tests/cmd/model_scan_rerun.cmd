# A second scan of a file not named ".models" finds the invariant's ".analysed" complete: each of
# the two lines was analysed before, and the message names the file that lists them.
system printf '3 122224 36 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n5 122224 36 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n' > m.txt
scan tadpoles m.txt
print scanned
scan tadpoles m.txt
print rescanned
system cat ~/N_Tensor122224/Susy_MIPF__036.analysed
