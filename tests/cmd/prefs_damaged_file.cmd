# A defaults file damaged by hand and cut at its end (prefs_damaged_file.then.cmd starts with it):
# every bad line is skipped with a warning that names it and why, as "set" would refuse the same
# value, and the lines around them are read. Nothing is asked, and the run goes on.
system printf '"SeverityMask" "xyz"\n"Maxrank" "12"\n"S_matrix maxdisk" "abc"\n"Maxcurrent" "-5"\n\n"MaximalLevel" "99999999999999"\n"OutputDir"\n"High_precision" "on"\n"Super" "ON"\n"Tadpole maxconf" "5' > ~/.Defaults/Tarvik6
