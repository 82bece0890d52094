# The brane scan needs the boundary labels of a modular invariant; given before any theory it is
# refused as the other commands that need modular data are.
branescan
