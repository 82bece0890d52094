scan tadpoles ~/m.txt
total boundaries
# Scanned with another output folder, the file's lines take the record beside the file: invariant
# 8 is collected as recorded again after invariant 7 was collected by default.
set OutputDir ~/elsewhere
system printf '1 33333 7 0 9000 -1 -1 -1 1 0 0 0 U1_V_0_1 0\n3 33333 8 0 9000 -1 -1 -1 1 0 0 0 U1_V_0_3 0\n' > ~/N_Tensor33333/m.txt
scan tadpoles ~/N_Tensor33333/m.txt
total boundaries
