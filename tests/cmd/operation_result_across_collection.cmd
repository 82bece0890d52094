# An operation's result in force is told the same before and after a collection empties the
# store. su(3)_1 x su(6)_1 (18 fields, all simple currents (a,b), a mod 3, b mod 6): the
# conjugation invariant pairs (a,b) with (-a,-b), through the current (-2a,-2b); these make the
# group of order 9 of the currents with b even. It is that group's automorphism invariant, with
# two self-conjugate fields, (0,0) and (0,3), so two Ishibashi labels, and it lists its
# orientifolds as that invariant does, with no number: it was made, not met by a search.
tensor
reset tensor
g a 2 1
g a 5 1
compute spectrum
conjugate
browse bulk_invariant
browse orientifolds
collect simple_current_invariants
browse bulk_invariant
browse orientifolds
# su(3)_3 (10 fields): the current rotates the affine Dynkin labels (l0,l1,l2), so the orbit of
# the fundamental (1,0) is (1,0), (2,1), (0,2), without its conjugate (0,1): the conjugation is no
# simple-current invariant and stays the conjugation invariant, with the two self-conjugate fields
# (0,0) and (1,1) as its labels, and no number across the collection either.
single
algebra a 2 3
conjugate
collect simple_current_invariants
browse bulk_invariant
