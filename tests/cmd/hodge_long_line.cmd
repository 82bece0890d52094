# A line longer than any a collection writes is read no further than that bound. Among the lines
# the ones after it cannot be read without it: the file is named and left as it is, and the job
# ends. (The second start checks that nothing was changed, and reads such a line at the end.)
build cy 33333
set OutputDir ~/whole
collect hodge_numbers
set OutputDir ~/out
system mkdir ~/out
system cp ~/whole/33333.hodge_settings ~/out
system head -n 8 ~/whole/33333.hodge > ~/out/33333.hodge && head -c 100000 /dev/zero | tr '\0' 7 >> ~/out/33333.hodge && echo >> ~/out/33333.hodge && tail -n +9 ~/whole/33333.hodge >> ~/out/33333.hodge
system cp ~/out/33333.hodge ~/long_line_among
collect hodge_numbers
print 1
