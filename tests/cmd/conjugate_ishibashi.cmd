# The Ishibashi count of a conjugated invariant is the trace of its new matrix. su(3) level 1:
# the diagonal invariant has 3 labels; its conjugate Z C pairs 1 with 2, leaving the vacuum alone
# on the diagonal, so 1 label; conjugating back gives the diagonal invariant again, with 3.
# That conjugate pairs a with a^-1 through the current a^-2 = a: it is the automorphism invariant
# of the Z3 currents, told as one, without a number. "select conjugation_invariant" makes the same
# matrix as the conjugation invariant itself; conjugated, it gives the diagonal invariant back.
algebra a 2 1
browse bulk_invariant
conjugate
browse bulk_invariant
total ishibashi
select conjugation_invariant
browse bulk_invariant
conjugate
browse bulk_invariant
total ishibashi
