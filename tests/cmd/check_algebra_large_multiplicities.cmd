# "check algebra" lists each integer-spin current as often as its multiplicity: multiplicities
# that add up past what can be listed are refused before anything is built (the two here pass the
# positivity test, since the current J of A1 at level 4 has S_Jm = +-S_0m).
algebra a 1 4
check algebra 2147483647 2147483647
