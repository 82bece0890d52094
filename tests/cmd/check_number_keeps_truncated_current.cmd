# An invariant given to "check invariant" by its number is built apart: the invariant in force,
# chosen under a primary selection and not yet recomputed in full, is still recomputed before its
# orientifold is read, as when the check came first. In su(2)_2 the current of weight 1/2 fixes
# every field, so invariant 1 is the diagonal one: three Ishibashi labels and three boundaries.
set Super off
algebra a 1 2
set primary_selection massless
select invariant 1
check invariant 1
browse current orientifold
total ishibashi
total boundaries
