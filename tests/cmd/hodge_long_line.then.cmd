system cmp ~/long_line_among ~/out/33333.hodge && echo left as it was
# A crash leaves zeros at the end of a file being appended to, more than any line holds: that
# tail is a damaged last line, shown by its first bytes and cut, and the collection resumes to
# the files of an uninterrupted one.
build cy 33333
set OutputDir ~/out
system head -n 8 ~/whole/33333.hodge > ~/out/33333.hodge && head -c 100000 /dev/zero >> ~/out/33333.hodge
collect hodge_numbers
system cmp ~/whole/33333.hodge ~/out/33333.hodge && cmp ~/whole/33333.hodge_summary ~/out/33333.hodge_summary && echo same files
