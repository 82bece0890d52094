% An error in a loaded file names that file and its line, counted from 1, not the line of "load".
system printf 'print 1\n# a comment\n\nno_such_command\nprint 2\n' > loaded.txt
load loaded.txt
print 3
