# A scan solves the hidden sector of each line on a boundary selection of its own, and builds
# its tadpole system. Afterwards "select orientifold" and the tadpole commands work on the
# orientifold's own system under the user's selection, as without the scan: on orientifold 0 of
# "build cy 122224", invariant 43 (the scan builds both), row 0 has ten loop variables and the
# constant -17.856; the hidden sector of model 1 below has eight and -4.
system printf '1 122224 43 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_1 0\n' > m.txt
scan tadpoles m.txt
select orientifold 0
browse tadpole equations 0
solve tadpole
# The user's fixed multiplicity stands through a scan on the same theory (fixing boundary 2 moves
# its column into the constant: -17.856 + 3.464)
fix CPmult 2:1
browse tadpole equations 0
system printf '2 122224 43 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_2 0\n' > n.txt
scan tadpoles n.txt
browse tadpole equations 0
# The instanton scan builds the theory again and solves the hidden sector of instanton 15 (see
# instanton_scan); the orientifold's own system follows it
set instanton intersection a 0 4
set instanton intersection d 6 2
scan instanton m.txt 1
browse tadpole equations 0
