# The diagonal invariant of the Gepner model 3888 has 9200 boundaries (as many as primaries), more
# than the 5000 the generic search takes. It is refused before any file of the search is made, in
# words that name both numbers, and the refusal ends the background run as the search's others do:
# the "finish" after it is left out.
build cy 3888
select diagonal_invariant
search generic_sm
finish
