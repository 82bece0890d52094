# A data file resumed with lines of its own theory whose labels no invariant has: below 0, one past
# the last (18 of the quintic 33333's invariants, labels 0 to 17), and far beyond, each a copy of
# the line of label 5. A label below 0 is named as the file is read; those beyond the last are
# named once the loop has gone through, as the number of invariants is known only then. None is
# counted: the summaries are those of a run never cut short, and the lines stay in the file.
build cy 33333
set OutputDir ~/whole
scan hodge_numbers
collect MIPF_data
set OutputDir ~/out
system mkdir ~/out
system cp ~/whole/33333.hodge_settings ~/whole/33333.mipf_data_settings ~/out
system grep -v ' name' ~/whole/33333.hodge > ~/out/33333.hodge && grep -E ' 5 +[0-9]+ 33333$' ~/whole/33333.hodge | sed -E -e 's/ 5( +[0-9]+ 33333)$/ -3\1/' -e p -e 's/ -3( +[0-9]+ 33333)$/ 500\1/' -e p -e 's/ 500( +[0-9]+ 33333)$/ 2147483647\1/' >> ~/out/33333.hodge
scan hodge_numbers
system grep -c ' 33333$' ~/out/33333.hodge && cmp ~/whole/33333.hodge_summary ~/out/33333.hodge_summary && echo same summary
system grep -v ' name' ~/whole/33333.mipf_data > ~/out/33333.mipf_data && grep -E ' 5 +[0-9]+ 33333$' ~/whole/33333.mipf_data | sed -E 's/ 5( +[0-9]+ 33333)$/ 18\1/' >> ~/out/33333.mipf_data
collect MIPF_data
system grep -c ' 33333$' ~/out/33333.mipf_data && cmp ~/whole/33333.mipf_data_summary ~/out/33333.mipf_data_summary && cmp ~/whole/33333.mipf_data_summary_hodge ~/out/33333.mipf_data_summary_hodge && echo same summaries
