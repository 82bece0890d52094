# "select invariant" reads its number as every numeric argument is read: wholly a number, or an
# expression that gives one. su(2) at level 4 has two simple-current invariants: 0, the diagonal
# one, and 1 = (0+1)^2 + 2*(4)^2 with 4 Ishibashi labels. "0+1" is invariant 1 and "-0" is
# invariant 0; "1x" is no invariant 1: it is refused before anything is built, and the job ends
# there with exit code 1, the line after it left out.
set Super off
algebra a 1 4
select invariant 0+1
total ishibashi
select invariant -0
total ishibashi
select invariant 1x
total ishibashi
