# Rows whose first has no non-negative solution are still listed, and the listing says why there
# is no solution. su(2)_2 x su(2)_2, bosonic, orientifold 0: with 1500 branes fixed on boundary 4
# the identity row's constant turns positive (the fixed branes outweigh the O-plane) while every
# coefficient is positive, so no multiplicities of the other boundaries cancel it.
set Super off
tensor
reset tensor
g a 1 2
g a 1 2
compute spectrum
fix CPmult 4:1500
browse tadpole equations 0
solve tadpole
