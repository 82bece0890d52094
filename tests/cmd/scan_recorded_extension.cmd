# The scan rebuilds a line's invariant with every switch its search recorded, the extension and
# automorphism switches as well: on 14444, invariant 10 collected with "Selection extension" on
# is another invariant than the one the default collection numbers 10 (390 boundaries).
build cy 14444
system mkdir -p ~/N_Tensor14444
system printf 'build cy 14444\nset selection symmetric\nset selection extension\nset reject permutations\nselect invariant 10\nspectrum_action\n' > ~/N_Tensor14444/Susy_MIPF__010.mipf_data
system printf '1 14444 10 0 9000 -1 -1 -1 1 0 0 0 U1_V_0_1 0\n' > ~/m.txt
scan tadpoles ~/m.txt
