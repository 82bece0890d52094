# "Moebius security_level" 2 checks every Moebius equation and so collects all of them: the
# same one solution on the E6 set. Without a loaded complete set the search is refused, which
# ends the background run.
algebra a 1 10
select exceptional_invariant
search boundaries 3
set Moebius security_level 2
search Moebius
algebra a 1 2
search Moebius
