# The lines of a generic search's ".models" are the candidates of the settings its ".settings"
# records: a scan under others does not take them as its own. On 122224, invariant 43, colour
# stack 0: a search for any number of families finds 48 candidates; for two, none. Cut as a kill
# in its scan leaves it (".models" with every candidate and its end line, ".analysed" with all but
# the last three results), the search is taken up by a scan for two families: the scan refuses,
# naming the number, and leaves every file as it is. Under the recorded number it completes the
# results as the search never cut wrote them; the search for two then moves them aside and ends
# as a fresh one. A scan that scans nothing ends a background run as an error does (exit code 1,
# no later command, no ".finish"): the job that ran it did not get what it asked for. The second
# start goes on from there.
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 43
set SM_search Nfamily 0
search generic_sm 0 1
system cd ~/N_Tensor122224 && cp 'Susy_MIPF__043[0:1].analysed' ~/whole && grep -v name ~/whole | sed 's/ -*[0-9]*$/ 0/' > 'Susy_MIPF__043[0:1].models' && tail -1 ~/whole >> 'Susy_MIPF__043[0:1].models' && head -45 ~/whole > 'Susy_MIPF__043[0:1].analysed'
system cd ~/N_Tensor122224 && cat *.models *.analysed *.settings | md5sum > ~/before
set SM_search Nfamily 2
scan tadpoles ~/N_Tensor122224/Susy_MIPF__043[0:1].models
finish
