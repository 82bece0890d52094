# A collection cut short resumes to the files of an uninterrupted one. The quintic 33333 has 18
# simple-current invariants in 8 subgroups; a collection records only those it has not met before,
# so the resumed one must go through the subgroups before the cut again (without recording them)
# to know the invariants after it as new. Each resume runs in the background, where a collection
# that could not be resumed ended the program.
build cy 33333
set OutputDir ~/whole
collect hodge_numbers
set OutputDir ~/out
system mkdir ~/out
# The record of the settings the files were begun with goes with them.
system cp ~/whole/33333.hodge_settings ~/out
# Cut after invariant 7, in the middle of subgroup 5.
system head -n 8 ~/whole/33333.hodge > ~/out/33333.hodge
collect hodge_numbers
system cmp ~/whole/33333.hodge ~/out/33333.hodge && cmp ~/whole/33333.hodge_summary ~/out/33333.hodge_summary && echo same files
# Cut in the middle of the line of invariant 12, the first of subgroup 7, as a process killed
# while it wrote leaves it.
system head -c 1000 ~/whole/33333.hodge > ~/out/33333.hodge
collect hodge_numbers
system cmp ~/whole/33333.hodge ~/out/33333.hodge && cmp ~/whole/33333.hodge_summary ~/out/33333.hodge_summary && echo same files
# Every invariant written, the end line cut: nothing is recorded twice.
system head -c -20 ~/whole/33333.hodge > ~/out/33333.hodge
collect hodge_numbers
system cmp ~/whole/33333.hodge ~/out/33333.hodge && cmp ~/whole/33333.hodge_summary ~/out/33333.hodge_summary && echo same files
# The invariant data, with their summary of Hodge numbers alone.
set OutputDir ~/whole
collect MIPF_data
set OutputDir ~/out
system head -n 12 ~/whole/33333.mipf_data > ~/out/33333.mipf_data
system cp ~/whole/33333.mipf_data_settings ~/out
collect MIPF_data
system cmp ~/whole/33333.mipf_data ~/out/33333.mipf_data && cmp ~/whole/33333.mipf_data_summary ~/out/33333.mipf_data_summary && cmp ~/whole/33333.mipf_data_summary_hodge ~/out/33333.mipf_data_summary_hodge && echo same files
