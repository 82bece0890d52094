# An output folder that cannot be written (here below a plain file) is refused before the search
# does any work, with a report naming it; the refusal ends the background run with exit code 1.
system touch ~/plain
set OutputDir ~/plain/out
tensor
g d 8 1
current 1
set Super on
compute spectrum
search generic_sm
