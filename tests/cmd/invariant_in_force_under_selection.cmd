# A multiplicity fixed for the invariant in force lasts while that whole invariant stays in
# force, whichever rows a primary selection lays out and whichever record names it. On
# su(2)_4 x su(2)_4, invariant 2 (the extension by the current (0,3)), fixing boundary 0 to 3
# gives 0: O(3) 1: O(2045) 7: O(2048); without the fix the solution is 0: O(2048) 7: O(2048),
# as a run without any selection answers. After each route below "solve tadpole" shows which.
set Super off
tensor
g a 1 4
g a 1 4
compute spectrum
set Tadpole show_solution on
select invariant 2
fix CPmult 0:3
solve tadpole
# Kept: the same invariant selected again under a primary selection, by number and by a stored
# name, after the selection is reset, and with the store emptied or filled automatically.
set primary_selection vacuum
select invariant 2
solve tadpole
store Mine
select invariant Mine
solve tadpole
set primary_selection massless
select invariant Mine
select invariant 2
solve tadpole
reset selection
select invariant 2
solve tadpole
reset invariants
solve tadpole
set Autostore on
solve tadpole
set Autostore off
# Dropped: another invariant in between, or the diagonal one, is a change.
select invariant 3
select invariant 2
solve tadpole
fix CPmult 0:3
set primary_selection vacuum
select invariant 3
select invariant 2
solve tadpole
reset selection
fix CPmult 0:3
select diagonal_invariant
select invariant 2
solve tadpole
# The orientifold chosen stays the same way (orientifold 2 has Klein bottle current 1 and
# tension 0.2357023, the one in force after a change 0.4714045).
select orientifold 2
set primary_selection tachyons
select invariant 2
store Other
select invariant Other
reset selection
select invariant 2
browse current orientifold
select invariant 3
select invariant 2
browse current orientifold
# The warning on truncation speaks of the rows shown: built for the vacuum alone, invariant 3
# has the rows of the vacuum orbit; selected again without the selection it shows every row and
# no warning.
set primary_selection vacuum
select invariant 3
browse bulk_invariant
reset selection
select invariant 3
browse bulk_invariant
