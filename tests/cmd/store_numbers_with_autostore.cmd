# With "Autostore" on a number is the invariant of that number, as with it off: the search numbers
# the invariants it meets in scan order, those it met before included, stores each new one under
# the automatic name of its number, and a record stored otherwise (by hand, an operation's result)
# neither shifts a number nor is reached by the number of its name. On su(3)_1 x su(3)_1 a fresh
# process gives for "select invariant N" 3 Ishibashi labels (the trace of Z) for N = 1 and 2 and 1
# for N = 3 and 4 (invariant 4 is a rotation of order 4 pairing 1 with 3, invariant 1 pairs 1 with
# 2 and fixes 0, 3, 6).
set Super off
tensor
reset tensor
g a 2 1
g a 2 1
compute spectrum
# The rotation stored by hand as "Invariant_1", with its own number 4.
select invariant 4
store
set Autostore on
# Invariant 1, not the rotation: the search stores it as "Invariant_1_1", "Invariant_1" being
# taken, and invariant 2 as "Invariant_2".
select invariant 1
total ishibashi
browse MIPF
select invariant 2
total ishibashi
browse invariants
# The number 4 is not the name "Invariant_4": the search meets invariant 3, stores it, and takes
# invariant 4, equal to the stored rotation, as the number's own candidate.
select invariant 4
total ishibashi
browse MIPF
# The search's record of invariant 1 is reached by its number.
select invariant 1
total ishibashi
# The conjugate of invariant 1 is new: "Invariant_4", with no number; the number 4 is still the
# rotation, and the conjugate is reached by its name.
conjugate 1
browse invariants
select invariant 4
total ishibashi
select invariant Invariant_4
browse MIPF
# "Autostore" off: the same invariants for the same numbers.
set Autostore off
select invariant 4
total ishibashi
select invariant 1
total ishibashi
