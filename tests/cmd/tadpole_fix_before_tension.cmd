# A multiplicity fixed while the orientifold in force carries no tadpole equations (zero tension)
# is kept for the one chosen after it. su(2)_1, bosonic: the Klein bottle current 1 gives the one
# row N(0) = 4096, so with N(0) fixed to 2 there is no solution, in either order (the fix was
# dropped, and "0: U(4096)" printed as solved).
set Super off
algebra a 1 1
set Tadpole show_solution on
fix CPmult 0:2
set kleinbottle 1
solve tadpole
reset tadpole
set kleinbottle 1
fix CPmult 0:2
solve tadpole
