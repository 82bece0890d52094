# "file" copies all printed output: the results that the heterotic commands and "indices" print
# ("Pass ...", "adding", the roots of a new algebra, "Charge quantum", "reading", "Read N indices
# from file") are in the copy as on the screen (they were left out of it).
file ~/copy.txt
set OutputDir ~/out
tensor
g a 2 1
g a 1 1
g u 30
g u 20
compute spectrum
set Heterotic factors 4
compute heterotic
add filter 1 1 1 4
compute filter
compute heterotic
single
algebra a 2 1
indices
file off
print {copy follows}
system cat ~/copy.txt
