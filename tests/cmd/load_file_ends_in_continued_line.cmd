% A loaded file whose last line is continued with "\" ends inside a command that never ran: an
% error named for the line that command begins on, in the loaded file, which ends the run.
system printf 'print 1\nprint \134\n    2 \134\n' > continued.txt
load continued.txt
print 3
