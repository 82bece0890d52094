# With every boundary of su(3) level 1 fixed there is no loop variable left: the identity row
# N_0/2 + N_pair = 2048 holds for Sp(2048) and the pair at 1024, so every row is the constant 0;
# the pair at 1000 leaves 24 branes short, and the system is inconsistent. The check names the
# vacuum tadpole left: the branes give 2024 (2/sqrt 3), the O-plane -2048 (2/sqrt 3).
algebra a 2 1
fix CPmult 0:2048 1:1024
browse tadpole equations
check tadpole solution
fix CPmult 0:2048 1:1000
check tadpole solution
