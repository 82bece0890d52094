# Selecting the invariant in force changes nothing: a multiplicity fixed for it, its orientifold
# choice and its boundary sets stay, whichever form names it. On su(3) at level 5 (21 fields, one
# orientifold) fixing the vacuum boundary's multiplicity to 4 leaves no solution of the tadpole
# conditions; every selection of the diagonal invariant below keeps that answer. Selecting
# another invariant and the diagonal one again is a change: the fix goes with it.
set Super off
algebra a 2 5
set Tadpole show_solution on
fix CPmult 0:4
solve tadpole
select diagonal_invariant
solve tadpole
select invariant 0
solve tadpole
select invariant Invariant_0
solve tadpole
select simple_current_invariant 0
solve tadpole
select invariant 1
select diagonal_invariant
solve tadpole
# su(2)_2 x su(2)_2 has three orientifolds (Klein bottle currents 3, 1 and 0, the last the one in
# force after a reset); the one chosen stays while the invariant in force is selected again, by
# its name, its number or as the diagonal invariant, and goes with a change. So for invariant 1.
tensor
reset tensor
g a 1 2
g a 1 2
compute spectrum
select orientifold 0
browse current orientifold
select diagonal_invariant
select invariant Invariant_0
select invariant 0
browse current orientifold
select invariant 1
browse orientifolds
select orientifold 2
select invariant 1
browse current orientifold
select diagonal_invariant
browse current orientifold
