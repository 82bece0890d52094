% A name of blanks and tabs given to "file" names no file, as an empty one does: the run ends
% there, and no file of such a name takes the output.
print 1
file '	'
print 2
