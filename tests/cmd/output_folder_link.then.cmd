# Second start: the tadpole scan is refused likewise, before it reads its file
set OutputDir ~/link/below
system printf '7 122224 36 0 0 0 0 0 1 0 0 0 U1_V_0_7 -1\n' > m.txt
scan tadpoles m.txt
