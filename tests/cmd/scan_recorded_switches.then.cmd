scan tadpoles ~/m.txt
total boundaries
