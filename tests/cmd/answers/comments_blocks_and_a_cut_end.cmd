# Lines piped in are read as a command file's: comment and empty lines are passed over, also
# between a question and its answer and inside a block (a brace in a comment opens nothing),
# "%" starts a comment, and "\" continues a line across a comment line.
algebra a 1 4

check CP
# the answer follows the empty line above and this comment

Ignore
repeat 2 {
# a { brace in a comment
  print B
}
print 5\
# between the two halves
6 % and a comment
finish
# The job ends inside a block: it never ran, says so, and the job failed.
repeat 2 {
print never
