# Under the superstring reading "solve tadpole simple" counts the chirality of every solution from
# the intersections; where they cannot be prepared (this product is not read as a four-dimensional
# Calabi-Yau string) the command is refused before the search, and the run goes on.
build cy 11111122
# The older classification of orientifolds prints no timings.
set ZNX_VERSION on
select orientifold 0
solve tadpole simple 1
total boundaries
