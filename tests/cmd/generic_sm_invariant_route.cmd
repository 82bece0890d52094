# Invariant 15 of "build cy 12466" made alone (192 Ishibashi labels) and invariant 15 of the
# collection (120 labels) are two invariants with files of the same names. The one made alone has
# no candidate for colour stack 18 and writes ".none"; the collected one has nine. The record in
# ".settings" names what the invariant is, so the ".none" of the other is moved aside, with a line
# saying so, and not taken for this one's answer.
build cy 12466
set SM_search Nfamily 2
select invariant 15
search generic_sm 18 19
collect simple_current_invariants
select invariant 15
search generic_sm 18 19
system ls ~/N_Tensor12466
system wc -l < ~/N_Tensor12466/"Susy_MIPF__015[18:19].analysed"
# The same invariant again, in this process and in the next (the file .then.cmd): its own files.
search generic_sm 18 19
