# "file" copies all printed output: the notices shown among the results are in the copy as on
# the screen (they were left out of it), a notice shown once included.
file ~/copy.txt
algebra a 1 3
build cy 33333
Intersect 0 133
file off
print {copy follows}
system cat ~/copy.txt
