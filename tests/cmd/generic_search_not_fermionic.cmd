# Read bosonically, su(2) at level 4 is no theory the generic search can search: it is refused in
# the quartet search's words before its output folder is made, and the refusal ends the
# background run, the line after it left out.
set Super off
algebra a 1 4
search generic_sm
print "not reached"
