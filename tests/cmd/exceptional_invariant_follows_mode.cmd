# "select exceptional_invariant" takes the single-algebra branch in single-algebra mode, also
# after a product was made: A1 at level 16 gets its D-type exceptional invariant, not a product
# invariant. Two labels are one too many for a single algebra, however many factors the product
# had.
tensor
g a 1 10
g a 1 2
compute spectrum
single
algebra a 1 16
select exceptional_invariant 1
total ishibashi
algebra a 1 6
select exceptional_invariant 1 0
