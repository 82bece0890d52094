# A Klein bottle value far from the standard one only draws warnings and is taken; the most
# negative int is measured too. A1 at level 4 is treated as exceptional here, with standard
# Klein bottle 1 on fields 0 and 1: 2^31 and 3 are out of range, and 2^31 differs from 1 in parity.
algebra a 1 4
search boundaries
select klein 0:-2147483648 1:-3
