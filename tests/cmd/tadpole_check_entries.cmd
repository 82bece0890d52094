# "check tadpole parameters" names the form of an entry when one is malformed (su(3) level 1;
# the indices allowed are named in tadpole_bounds, those of "check tadpole solution" in
# tadpole_su3).
algebra a 2 1
check tadpole parameters 0
