# A data file of 33333 that holds every invariant but not its end line (a kill between the summaries
# and the end line), joined with a whole file of another theory, whose end line is then last. The
# resume finds nothing missing; the end line it writes must be read as the end of 33333, not as a
# second end of the other theory: the next run finds the data complete and writes nothing more.
build cy 33333
set OutputDir ~/whole
collect hodge_numbers
set OutputDir ~/out
system mkdir ~/out
system cp ~/whole/33333.hodge_settings ~/out
system sed -n '3,4p' ~/whole/33333.hodge | sed 's/33333$/22266/' > ~/other && tail -n 1 ~/whole/33333.hodge >> ~/other && sed '$d' ~/whole/33333.hodge | cat - ~/other > ~/out/33333.hodge
collect hodge_numbers
system cmp ~/whole/33333.hodge_summary ~/out/33333.hodge_summary && tail -n 1 ~/out/33333.hodge | grep -q ' name$' && echo same summary, end line last
system cp ~/out/33333.hodge ~/resumed
collect hodge_numbers
system cmp ~/resumed ~/out/33333.hodge && echo nothing written again
