# A second start with the default limit of 2000 MB writes the rows silently; that it creates the
# directory of the S rows shows that the first run left none behind. The P rows' directory is made
# with the first P row, and "fusion" writes none.
tensor
g g 2 50
g g 2 4
compute spectrum
fusion 1 1 0
