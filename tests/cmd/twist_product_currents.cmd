# su(2) at level 2 squared, not extended: field 6 is (Dynkin 1, Dynkin 0), fixed by current 2 =
# (J, 0) alone, while current 1 = (0, J) takes it to field 7. A twist of the product needs both
# currents on the field's stabilizer, so F(6, 1, 0) is refused as F(6, 0, 1) is. On the
# stabilizer the twist is that of the first factor: F(1, J, J) = -1 for su(2) at level 2.
tensor
g a 1 2
g a 1 2
compute spectrum
get twist 6 0 1
get twist 6 1 0
get twist 6 3 2
get twist 6 2 0
get twist 6 2 2
