tensor
g a 1 2
g a 1 2
compute spectrum
select simple_current_invariant 1 2
No
Yes
select simple_current_invariant 1 2
