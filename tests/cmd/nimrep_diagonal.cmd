# Diagonal invariants, converted: su(2) at level 4 (field 2j is Dynkin j, 2j+1 is Dynkin 4-j)
# has the NIM-representation of its fusion rules, A^2 (Dynkin 1) the path of five nodes and A^1
# (Dynkin 4) its reflection, with two inequivalent conjugations (the identity and the
# reflection). su(3) at level 1 has A^1 a 3-cycle; its three conjugations (the transpositions)
# are conjugate under the cyclic symmetry, so one is left. The su(2) Klein bottles are those of
# the orientifolds K = 0 and K = J: (1,1,-1,-1,1) with the identity, all 1 with the reflection.
algebra a 1 4
set Boundary_search info_level 1
search NIMrep
algebra a 2 1
search NIMrep
