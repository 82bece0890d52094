% A background run that ends on an error names the line of this file it stands on, counted
% from 1 as an editor counts, the comment and empty lines before it included.
# A comment of the other kind, then an empty line and one of blanks.

   
print 1
repeat 2 {
    print 2
}
print \
    3

set no_such_setting 4
print 5
