# A data file resumed whatever the order of its lines (sorted, reversed, merged from two files,
# a line taken out): the invariants it lacks are recorded, each once, and the summary counts each
# invariant once, as in a run never cut short. The quintic 33333 has 18 invariants (labels 0 to
# 17) in 8 subgroups, the last ones (12 to 17) in subgroup 7. The summaries are compared without
# the place an invariant was found at, which is the order of the lines.
build cy 33333
set OutputDir ~/whole
scan hodge_numbers
system cut -d: -f2 ~/whole/33333.hodge_summary > ~/summary
system grep -v ' name' ~/whole/33333.hodge | sort > ~/lines
set OutputDir ~/out
system mkdir ~/out
system cp ~/whole/33333.hodge_settings ~/out
# Reversed: the last line read is label 0, which counted labels 1 to 17 twice.
system head -n 18 ~/whole/33333.hodge | tac > ~/out/33333.hodge
scan hodge_numbers
system tail -n 1 ~/out/33333.hodge | grep -q ' name' && grep -v ' name' ~/out/33333.hodge | sort | cmp - ~/lines && cut -d: -f2 ~/out/33333.hodge_summary | cmp - ~/summary && echo same lines and counts
# Merged from two cuts of one run (labels 0 to 9 and 5 to 13): labels 5 to 9 are held twice; the
# file ends with those 19 lines, 4 more (labels 14 to 17) and the end line.
system head -n 10 ~/whole/33333.hodge > ~/out/33333.hodge && sed -n 6,14p ~/whole/33333.hodge >> ~/out/33333.hodge
scan hodge_numbers
system grep -v ' name' ~/out/33333.hodge | sort -u | cmp - ~/lines && wc -l < ~/out/33333.hodge && cut -d: -f2 ~/out/33333.hodge_summary | cmp - ~/summary && echo same lines and counts
# Label 3 taken out, subgroup 7 begun: the scan goes through the subgroups again for label 3.
system sed 4d ~/whole/33333.hodge | head -n 14 > ~/out/33333.hodge
scan hodge_numbers
system tail -n 1 ~/out/33333.hodge | grep -q ' name' && grep -v ' name' ~/out/33333.hodge | sort | cmp - ~/lines && cut -d: -f2 ~/out/33333.hodge_summary | cmp - ~/summary && echo same lines and counts
# The first label of subgroup 7 taken out of a sorted file: the scan cannot go on at subgroup 7.
system sed 13d ~/whole/33333.hodge | head -n 16 | sort -n > ~/out/33333.hodge
scan hodge_numbers
system tail -n 1 ~/out/33333.hodge | grep -q ' name' && grep -v ' name' ~/out/33333.hodge | sort | cmp - ~/lines && cut -d: -f2 ~/out/33333.hodge_summary | cmp - ~/summary && echo same lines and counts
# A collection goes through every subgroup again: sorted, its file is taken up the same way.
set OutputDir ~/cwhole
collect hodge_numbers
system cut -d: -f2 ~/cwhole/33333.hodge_summary > ~/summary
system grep -v ' name' ~/cwhole/33333.hodge | sort > ~/lines
set OutputDir ~/cout
system mkdir ~/cout
system cp ~/cwhole/33333.hodge_settings ~/cout
system head -n 16 ~/cwhole/33333.hodge | sort -n > ~/cout/33333.hodge
collect hodge_numbers
system tail -n 1 ~/cout/33333.hodge | grep -q ' name' && grep -v ' name' ~/cout/33333.hodge | sort | cmp - ~/lines && cut -d: -f2 ~/cout/33333.hodge_summary | cmp - ~/summary && echo same lines and counts
