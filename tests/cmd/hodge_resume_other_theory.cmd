# A data file resumed with a line that is not of its theory: merged from a file of another theory
# (its name 22266), or fourteen numbers that name no theory. Such a line holds no invariant of
# 33333: it is named and skipped, and stays; the invariant of its number is recorded as any other
# the file lacks, and the summary counts each invariant of 33333 once, as a run never cut short.
# The quintic 33333 has 18 invariants (labels 0 to 17); the summaries are compared without the
# place an invariant was found at.
build cy 33333
set OutputDir ~/whole
scan hodge_numbers
system cut -d: -f2 ~/whole/33333.hodge_summary > ~/summary
system grep -v ' name' ~/whole/33333.hodge | sort > ~/lines
set OutputDir ~/out
system mkdir ~/out
system cp ~/whole/33333.hodge_settings ~/out
# First, a line of 22266 with label 0, which the file holds further on as well; label 3 missing.
system echo '    1    21   210     4     4   4   4      1           -1  5  3      0    0 22266' > ~/out/33333.hodge && grep -v ' name' ~/whole/33333.hodge | sed 4d >> ~/out/33333.hodge
scan hodge_numbers
system grep -c ' 22266$' ~/out/33333.hodge && tail -n 1 ~/out/33333.hodge | grep -q ' name' && grep ' 33333$' ~/out/33333.hodge | sort | cmp - ~/lines && cut -d: -f2 ~/out/33333.hodge_summary | cmp - ~/summary && echo same lines and counts
# Last, fourteen numbers in place of the line of label 12, their 12th and 13th read before as
# label 12 of a subgroup 13 that 33333 does not have.
system grep -v ' name' ~/whole/33333.hodge | grep -Ev ' 12 +[0-9]+ 33333$' > ~/out/33333.hodge && echo '1 2 3 4 5 6 7 8 9 10 11 12 13 14' >> ~/out/33333.hodge
scan hodge_numbers
system grep -c ' 14$' ~/out/33333.hodge && tail -n 1 ~/out/33333.hodge | grep -q ' name' && grep ' 33333$' ~/out/33333.hodge | sort | cmp - ~/lines && cut -d: -f2 ~/out/33333.hodge_summary | cmp - ~/summary && echo same lines and counts
# A collection, the line of label 12 in the middle replaced by one of 22266.
set OutputDir ~/cwhole
collect hodge_numbers
system cut -d: -f2 ~/cwhole/33333.hodge_summary > ~/summary
system grep -v ' name' ~/cwhole/33333.hodge | sort > ~/lines
set OutputDir ~/cout
system mkdir ~/cout
system cp ~/cwhole/33333.hodge_settings ~/cout
system grep -v ' name' ~/cwhole/33333.hodge | sed -E 's/^.* 12 +[0-9]+ 33333$/    1    21   210     4     4   4   4      1           -1  5  3     12    7 22266/' > ~/cout/33333.hodge
collect hodge_numbers
system grep -c ' 22266$' ~/cout/33333.hodge && tail -n 1 ~/cout/33333.hodge | grep -q ' name' && grep ' 33333$' ~/cout/33333.hodge | sort | cmp - ~/lines && cut -d: -f2 ~/cout/33333.hodge_summary | cmp - ~/summary && echo same lines and counts
