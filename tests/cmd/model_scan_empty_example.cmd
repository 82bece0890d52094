# A model data file (named by the spectrum code, in the output directory) that is there but empty
# holds no example of its type: the scan says so, naming the file, instead of "An example of this
# type ... already exists". Lines of an invariant 14444 does not have are refused after that.
system printf '' > ~/U1_V_0_7
system printf 'Standard model spectrum nr: 8\n' > ~/U1_V_0_8
system printf '7 14444 999 0 0 0 0 0 1 0 0 0 U1_V_0_7 0\n8 14444 999 0 0 0 0 0 1 0 0 0 U1_V_0_8 0\n' > m.txt
scan tadpoles m.txt
