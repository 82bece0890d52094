# A record file below it is refused alike, and no folder was made in the working folder.
set OutputDir ~nosuchuser/x
system test -e ./~nosuchuser || echo "no folder ~nosuchuser here"
tensor
g d 8 1
set Super on
compute spectrum
record tachyon-free f
