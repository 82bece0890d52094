# An exceptional invariant has no orientifold list to find the current orientifold in: a plain
# answer, and the run goes on.
algebra a 1 10
select exceptional_invariant 1
identify orientifold
total boundaries
