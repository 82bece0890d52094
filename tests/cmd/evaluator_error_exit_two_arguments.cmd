# The same with two evaluated arguments held when the run ends.
evaluate gcd(0,0)
