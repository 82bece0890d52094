# The help says how a command line with arguments is repeated, and that a negative label names the
# conjugate field: in su(3) at level 1 the conjugate of the 3 (field 1) is the 3-bar (field 2).
help repeat
algebra a 2 1
repeat 2 {s 1 2}
help fusion
fusion -1 1
