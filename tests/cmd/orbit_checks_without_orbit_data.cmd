# After "search boundaries" the diagonal invariant of D4 level 1 is treated as exceptional, which
# has no orbit data: the orbit checks say they do not apply, and the run goes on.
algebra d 4 1
search boundaries
check annulus 1 3 1
check reflection
total boundaries
