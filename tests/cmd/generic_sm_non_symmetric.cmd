# Invariant 44 of the Gepner model 122622 is not symmetric: it has no unoriented strings, which
# the set-up of the open strings says before the search begins. That refusal is the search's own
# and ends the background run as its others do ("Nothing searched"), not as a wrong line.
build cy 122622
select invariant 44
search generic_sm 0 20
finish
