# An error that ends a background run is in the "file" copy as on the screen: the end of the run,
# the line it ended on and the message held back until then (the copy stopped at "Interpretation
# error", without what was wrong or where).
file ~/copy.txt
print {before the error}
frobnicate
print {not reached}
