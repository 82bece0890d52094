# A fixed multiplicity is kept by its label and paired under the orientifold the equations are
# built on, whichever was chosen first. su(2)_2 x su(2)_2, bosonic, orientifold 1: boundary 1 is
# the partner of 0, both of the tension of the unitary pair 2/3 (the first column), and the O-plane
# asks for 2048 of them. With 1:2 fixed the identity row reads N(2/3) + ... = 2046, and the
# solution puts 2 branes on 0/1 and 2046 on 2/3, whether the fix came before the choice or after.
set Super off
tensor
reset tensor
g a 1 2
g a 1 2
compute spectrum
set Tadpole show_solution on
select orientifold 1
fix CPmult 1:2
browse tadpole equations 0
solve tadpole
select orientifold 0
fix CPmult 1:2
select orientifold 1
browse tadpole equations 0
solve tadpole
check CP 0:2 1:2 2:2046 3:2046
# The Klein bottle current 1 pairs 0 with 1 as well.
select orientifold 0
fix CPmult 1:2
set kleinbottle 1
solve tadpole
