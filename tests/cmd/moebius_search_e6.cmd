# The E6 invariant of su(2) at level 10 (field 2j is Dynkin j, 2j+1 is Dynkin 10-j), its one
# complete boundary set (6 boundaries, 11 primaries) and the two Klein bottles with crosscaps.
# The Moebius equations have 24 variables, one per non-zero diagonal annulus entry; their one
# solution gives the standard Klein bottle, and its strips equal those of the loaded crosscaps
# ("moebius"). The crosscap search chooses boundary 0 (boundaries 4 and 5 have a vanishing
# reflection coefficient) and finds the loaded crosscaps ("get crosscap", by Ishibashi label:
# fields 0, 1, 6, 7, 8, 9). With the second Klein bottle every boundary is self-conjugate, the
# loaded crosscaps swap on the simple-current pairs, and the search finds them with the overall
# sign that its strip with positive first entry fixes.
algebra a 1 10
select exceptional_invariant
search boundaries 3
search Moebius
moebius * 4
set Boundary_search info_level 1
search crosscap
set Boundary_search info_level 0
get crosscap *
search Klein_bottle
select klein nr 1
search boundaries 3
search Moebius
search crosscap
get crosscap *
