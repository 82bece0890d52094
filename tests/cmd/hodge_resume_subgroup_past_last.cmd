# A data file resumed whose last line holds a subgroup number that no subgroup of 33333 has (it has
# 8, numbered 0 to 7): a damaged or merged line. The line is named and skipped once the loop has
# listed the subgroups, and stays in the file; a scan goes on from the lines it can trust, the
# invariant of the line's label is computed, and the summary is that of a run never cut short. A
# collection goes through the subgroups from the first, and says so.
build cy 33333
set OutputDir ~/scan
scan hodge_numbers
set OutputDir ~/collect
collect hodge_numbers
set OutputDir ~/out
system mkdir ~/out
system cp ~/scan/33333.hodge_settings ~/out
system head -n 12 ~/scan/33333.hodge > ~/out/33333.hodge && sed -n 13p ~/scan/33333.hodge | sed -E 's/ [0-9]+ 33333$/    8 33333/' >> ~/out/33333.hodge
scan hodge_numbers
system grep -c ' 33333$' ~/out/33333.hodge && cmp ~/scan/33333.hodge_summary ~/out/33333.hodge_summary && echo same summary
set OutputDir ~/cout
system mkdir ~/cout
system cp ~/collect/33333.hodge_settings ~/cout
system head -n 12 ~/collect/33333.hodge > ~/cout/33333.hodge && sed -n 13p ~/collect/33333.hodge | sed -E 's/ [0-9]+ 33333$/ 9999 33333/' >> ~/cout/33333.hodge
collect hodge_numbers
system grep -c ' 33333$' ~/cout/33333.hodge && cmp ~/collect/33333.hodge_summary ~/cout/33333.hodge_summary && echo same summary
