# A resumed scan starts at the subgroup of the last invariant read, with the number it had; the
# scans after it start at the first subgroup again. The quintic 33333 has 18 invariants in 8
# subgroups; the cut leaves invariants 0 to 7, the last of them in subgroup 5.
build cy 33333
set OutputDir ~/whole
scan hodge_numbers
set OutputDir ~/cut
system mkdir ~/cut
system head -n 8 ~/whole/33333.hodge > ~/cut/33333.hodge
system cp ~/whole/33333.hodge_settings ~/cut
scan hodge_numbers
system cmp ~/whole/33333.hodge ~/cut/33333.hodge && cmp ~/whole/33333.hodge_summary ~/cut/33333.hodge_summary && echo same files
# A scan afresh, and a collection, meet all invariants.
set OutputDir ~/fresh
scan hodge_numbers
system cmp ~/whole/33333.hodge ~/fresh/33333.hodge && echo same files
set OutputDir ~/collected
collect hodge_numbers
system wc -l < ~/collected/33333.hodge
# The loop command of a scan ends with it: a collection after it adds nothing to its files.
system cp ~/collected/33333.hodge_summary ~/summary
collect simple_current_invariants
system wc -l < ~/collected/33333.hodge
system cmp ~/summary ~/collected/33333.hodge_summary && echo same summary
