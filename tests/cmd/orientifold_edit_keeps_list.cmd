# "set kleinbottle" and "set crosscap_signs" change the orientifold in force, never the list: after
# "select orientifold N" they change the user's own copy of entry N, and entry N stays as listed.
# su(3)_1 x su(2)_2 with the diagonal invariant lists K = 1 and K = 0; K = 0 set on orientifold 0
# is orientifold 1's choice, with its tension and class. A value set to the one it holds changes
# nothing, and the entry stays current.
set Super off
tensor
reset tensor
g a 2 1
g a 1 2
compute spectrum
browse orientifolds
select orientifold 0
set kleinbottle 1
identify orientifold
set kleinbottle 0
browse current orientifold
identify orientifold
browse orientifolds
Total All_orientifolds
select orientifold 1
select orientifold 0
browse current orientifold
# su(2)_4 with the D-type invariant: crosscap sign +1 (tension 1/sqrt(2)) and -1 (1/sqrt(6)).
# The sign -1 set on orientifold 0 is orientifold 1's choice; "reset Orientifold" keeps the user's
# record, which holds it now.
single
algebra a 1 4
select invariant 1
browse orientifolds
select orientifold 0
set crosscap_signs -1
browse current orientifold
identify orientifold
browse orientifolds
select orientifold 0
browse current orientifold
reset Orientifold
browse current orientifold
