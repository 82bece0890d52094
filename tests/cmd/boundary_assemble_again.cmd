# Assembling the E6 boundaries of su(2) at level 10 (see boundary_try_e6) twice: the second run
# finds the same complete set, which was stored by the first. It says so, instead of "No complete
# set of boundaries was found", and the set stays loaded, so the annuli are still there.
algebra a 1 10
select exceptional_invariant
try boundary 1,1,0,0,0,0,0,0,1,1,0
try boundary 1,1,0,0,2,2,0,0,3,3,0
try boundary 0,1,0,0,0,0,0,0,1,0,0
try boundary 0,1,0,0,1,1,0,0,2,1,0
try boundary 1,0,0,0,0,0,0,0,0,1,0
try boundary 1,0,0,0,1,1,0,0,1,2,0
assemble
assemble
annulus 0
