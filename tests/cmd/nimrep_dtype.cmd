# The D-type invariant of su(2) at level 4 (field 2j is Dynkin j, 2j+1 is Dynkin 4-j), converted
# to an exceptional one: the closed-form boundaries give the four distinct annulus vectors the search must
# find, and it finds the one NIM-representation: A^1 (the simple current) the identity, A^2
# (Dynkin 1) the D4 diagram, node 3 joined to the three outer nodes. Its conjugations are the
# identity and the three exchanges of two outer nodes, which the exchange symmetries of the
# outer nodes make two inequivalent ones. Their Klein bottles are the two orientifolds of the
# simple-current invariant: (1,1,0,0,2) with the identity, (1,1,0,0,0) with the exchange.
algebra a 1 4
set autoselect 1
select simple_current_invariant 1
set Boundary_search info_level 1
search NIMrep
