# A data file of 33333 cut short and joined with a whole file of another theory, as "cat" joins
# two runs, the other file last or first. The end line names no theory: the other file's ends its
# own lines, not those of 33333, and is named and skipped. The collection computes the invariants
# the file lacks, and the lines of 33333 and the summaries are those of a run never cut short;
# run again over the file it made complete, it says so.
build cy 33333
set OutputDir ~/whole
collect hodge_numbers
collect MIPF_data
set OutputDir ~/out
system mkdir ~/out
system cp ~/whole/33333.hodge_settings ~/whole/33333.mipf_data_settings ~/out
# The other theory's file: two lines and its end line.
system sed -n '3,4p' ~/whole/33333.hodge | sed 's/33333$/22266/' > ~/other && tail -n 1 ~/whole/33333.hodge >> ~/other && head -n 8 ~/whole/33333.hodge | cat - ~/other > ~/out/33333.hodge
collect hodge_numbers
system grep -v ' name' ~/whole/33333.hodge | sort > ~/lines && grep ' 33333$' ~/out/33333.hodge | sort | cmp - ~/lines && cmp ~/whole/33333.hodge_summary ~/out/33333.hodge_summary && tail -n 1 ~/out/33333.hodge | grep -q ' name$' && echo same lines and summary
collect hodge_numbers
system sed -n '3,4p' ~/whole/33333.mipf_data | sed 's/33333$/22266/' > ~/other && tail -n 1 ~/whole/33333.mipf_data >> ~/other && head -n 8 ~/whole/33333.mipf_data | cat ~/other - > ~/out/33333.mipf_data
collect MIPF_data
system grep -v ' name' ~/whole/33333.mipf_data | sort > ~/lines && grep ' 33333$' ~/out/33333.mipf_data | sort | cmp - ~/lines && cmp ~/whole/33333.mipf_data_summary ~/out/33333.mipf_data_summary && cmp ~/whole/33333.mipf_data_summary_hodge ~/out/33333.mipf_data_summary_hodge && echo same lines and summaries
