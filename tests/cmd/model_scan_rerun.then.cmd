# A new process builds the invariant again and reads the cases of its ".analysed": both lines
# are listed there, the first as well as the second.
scan tadpoles m.txt
print rescanned
