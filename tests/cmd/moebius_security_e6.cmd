# "Moebius security_level" 2 checks every Moebius equation and so collects all of them: the
# same one solution on the E6 set. At info level 1 the 23 stored equations (one variable stays
# free, in the range 0..3) are also held against the strips of the loaded crosscaps, which all
# satisfy them. Without a loaded complete set the search is refused, which ends the background
# run.
algebra a 1 10
select exceptional_invariant
search boundaries 3
set Moebius security_level 2
set Boundary_search info_level 1
search Moebius
algebra a 1 2
search Moebius
