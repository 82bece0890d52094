# An output directory with a blank, given in braces, below the home directory ("~"): the tadpole
# scan writes the invariant's ".analysed" and the model data file of the spectrum type there.
set OutputDir {~/my dir}
show OutputDir
system printf '7 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_7 -1\n' > m.txt
scan tadpoles m.txt
system ls ~/"my dir" ~/"my dir"/N_Tensor122224
system grep -c "Standard model spectrum nr: 7" ~/"my dir"/U1_V_0_7
