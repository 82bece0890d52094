# An index file cut short after its first record holds the trivial weight alone: the fundamental
# weights, with which every index file begins, are computed and added after it, and the other
# fields of su(3) level 3 are found from them. Field 4 is (1,2): dim 15, indices 20 and -14.
system mkdir -p ~/Library/Tarvik && printf '0 0 \n1\n0\n0\n' > ~/Library/Tarvik/A2_indices
algebra a 2 3
indices 4
