# "~" at the start of the output folder is the home folder for every command that writes there,
# as in any file name: the brane scan of 122224 writes below "<home>/my out", and no folder "~"
# is made in the working folder.
set OutputDir {~/my out}
build cy 122224
branescan
system ls ~/"my out"/E122224
system test -e ./~ || echo "no folder ~ here"
