# The E7 and E8 invariants of su(2) at levels 16 and 28 (field 2j is Dynkin j). Each has one
# NIM-representation: A^2 (Dynkin 1) the E7 diagram (a chain of six nodes with one more node on
# its third) and the E8 diagram (a chain of seven with one more on its third); A^1 (the simple
# current, Dynkin k) the identity; the identity is its only conjugation, completed by the
# standard Klein bottle (1 on the fields the invariant pairs with themselves).
algebra a 1 16
select exceptional_invariant
set Boundary_search info_level 1
search NIMrep 5
algebra a 1 28
select exceptional_invariant
set Boundary_search info_level 1
search NIMrep 7
