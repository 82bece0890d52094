# The E6 invariant of su(2) at level 10 (field 2j is Dynkin j, 2j+1 is Dynkin 10-j). Maxloop 3
# is exhaustive: the one NIM-representation has A^2 (Dynkin 1) the E6 diagram, arms of 2, 2 and
# 1 nodes round node 2, and A^1 (Dynkin 10) the exchange of the two long arms; its conjugations
# are the identity and that exchange, inequivalent. Maxloop 2 cuts the free column of field 7
# (absolute maximum 3), so the verdict stays open.
# Each conjugation has one Moebius solution: the identity with the Klein bottle
# (1,1,0,0,0,0,-1,-1,1,1,0), the exchange with the standard one (1,1,0,0,0,0,1,1,1,1,0).
algebra a 1 10
select exceptional_invariant
set Boundary_search info_level 1
search NIMrep 3
set Boundary_search info_level 0
search NIMrep
