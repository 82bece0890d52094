# A model numbered by this program is browsed with the simple-current ordering it was found
# with. "search generic_sm" on 6666 with invariant 1, colour stack 1 only, numbers two spectra in
# a new database in the output directory (HOME), marked with the present ordering ("new"). The
# statistics and brane data the browser also reads are made from the search's own files
# (model_database_files.sh).
build cy 6666
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 1
search generic_sm 1 2
system cat ~/Models.ordering
system sh model_database_files.sh ~ ~/N_Tensor6666/'Susy_MIPF__001[1:2]'
system cat ~/Models.stat ~/Models.data
# Model 1: U(3) x U(2) x O(6) x U(3), d on a's boundary. The theory is built with the ordering of
# the marker, and the record's own Gamma comes back without a mismatch, with three families. (In
# the older ordering of a database without the marker these labels name other branes.)
set ModelDir ~
browse standard_model 1
