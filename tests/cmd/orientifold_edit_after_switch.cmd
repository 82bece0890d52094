# su(2) at level 4 read bosonically, with its D-type invariant 1, (0+4)^2 + 2 (2)^2: two
# orientifolds, crosscap sign +1 (tension 1/sqrt 2) and -1 (tension 1/sqrt 6). A real change of
# "ZNX_VERSION" or "Reject permutations" makes the orientifolds of the invariant in force again
# and drops the choice made: an edit after it answers as one made after the switch and
# "select invariant 1" in a fresh process, whether the choice was edited, or merely looked at,
# before the switch.
set Super off
algebra a 1 4
select invariant 1
# Edits that change nothing, then the switch, then a real edit
set crosscap_signs 1
set ZNX_VERSION on
set crosscap_signs -1
browse current orientifold
klein
set kleinbottle 0
set Reject permutations off
set kleinbottle 1
browse current orientifold
# A real edit looked at, the switch put back: the edit is dropped with the choice
set crosscap_signs -1
browse current orientifold
set ZNX_VERSION off
set kleinbottle 0
browse current orientifold
klein
