# What "save preferences" writes reads back to the same settings at the next start
# (prefs_round_trip.then.cmd): texts with blanks, quotes and backslashes included.
set maxrank 14
set maxcurrent 0
set high_precision on
set autostore on
set tadpole info_level 3
set outputdir {~/my "odd" dir\x}
set outputfileprefix {a b}
set outputfilepostfix {"}
save preferences
