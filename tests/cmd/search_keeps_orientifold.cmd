# The quartet search and the model scan solve their candidates on orientifolds and boundary
# selections of their own; afterwards the user's orientifold and selection stand, with the
# tadpole system they give. The first scan builds "build cy 14444", invariant 16 (collected
# symmetric); then, on orientifold 2 with boundary 5 fixed to one brane, row 0 ends in -7
# before and after a quartet search and a scan of a line of orientifold 0.
system printf '1 14444 16 0 1 4 1 139 3 2 3 4 U6U2O4_AAV_1_1 0\n' > m.txt
system printf '2 14444 16 0 1 39 0 1 3 2 2 1 U4S2O2_AVV_1_2 0\n' > n.txt
scan tadpoles m.txt
select orientifold 2
fix CPmult 5:1
browse tadpole equations 0
set SM_search Nfamily 3
search standard_model
browse tadpole equations 0
scan tadpoles n.txt
browse tadpole equations 0
