# A command file that ends inside an open bracket is an error named for the line it began on
print 1
proc unclosed {
print 2
