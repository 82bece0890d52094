# A search for another number of families is another search, with files of the same names: the
# ".settings" record names the number, and the files of a search for another one are moved aside,
# with a line saying so, before the search takes them as its own (one family found nothing: its
# ".none" is no answer for three). On 14444, invariant 16, colour stack 0. The marker a job's
# "finish" wrote goes aside with them (named after the invariant, without the range): a search
# begun afresh and cut short never stands beside "Finished".
build cy 14444
set Selection symmetric on
collect simple_current_invariants
select invariant 16
set SM_search Nfamily 1
search generic_sm 0 1
finish
set SM_search Nfamily 3
search generic_sm 0 1
system ls ~/N_Tensor14444
# Now the files are this search's own.
search generic_sm 0 1
system cat ~/N_Tensor14444/"Susy_MIPF__016[0:1].mipf_data"
