# A record stored by hand takes an automatic name but not the number of another invariant. On
# su(3)_1 x su(3)_1 a fresh process gives for "select invariant N" (the Ishibashi labels are the
# trace of Z, the fields paired with themselves): 1 pairs 1 with 2 and fixes 0, 3, 6 (3 labels);
# 2 pairs 1 with 6 and fixes 0, 5, 7 (3); 3 pairs 1 with 2 and 3 with 6 (1); 4 is a rotation of
# order 4 pairing 1 with 3 (1). "select invariant N" gives these whatever the store holds, a
# collection included. Automatic names pass over names in use.
set Super off
tensor
reset tensor
g a 2 1
g a 2 1
compute spectrum
select invariant 4
store
# Invariant 1, not the rotation stored as "Invariant_1": 3 labels.
select invariant 1
total ishibashi
# The record by its name is the rotation, with the number that builds it again.
select invariant Invariant_1
total ishibashi
browse MIPF
# The user's name of the automatic form: the next automatic name passes over it.
select invariant 3
store Invariant_2
select invariant 2
total ishibashi
store
select invariant 3
store
# A conjugate has no number: stored as "Invariant_4", it does not stand for invariant 4.
conjugate 4
browse invariants
select invariant 4
browse bulk_invariant
select invariant Invariant_4
browse MIPF
# A collection stores each invariant under its number: its invariant 4 is the rotation again.
collect simple_current_invariants
total invariants
select invariant 4
total ishibashi
browse MIPF
