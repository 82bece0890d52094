# A Hodge scan records what its files were begun with, beside them ("NAME.hodge_settings"), and a
# run under other settings moves those files aside, naming each setting that differs, instead of
# resuming them into one file of two numberings or taking a complete file as its own. On 22266 a
# scan numbers 1142 invariants, a collection stores 463 of them; the quintic 33333 is quicker.
build cy 33333
set OutputDir ~/scanned
scan hodge_numbers
system cat ~/scanned/33333.hodge_settings
set OutputDir ~/collected
collect hodge_numbers
# A complete collection is not the result of a scan.
set OutputDir ~/out
system mkdir ~/out
system cp ~/collected/33333.hodge ~/collected/33333.hodge_summary ~/collected/33333.hodge_settings ~/out
scan hodge_numbers
system cmp ~/scanned/33333.hodge ~/out/33333.hodge && cmp ~/collected/33333.hodge ~/out/33333.hodge_0 && cmp ~/collected/33333.hodge_settings ~/out/33333.hodge_settings_0 && echo moved aside
# Other collection switches, and a requirement on the chiral algebras.
set selection symmetric
set require left 5
scan hodge_numbers
reset selection
# Nor is a scan cut short resumed by a collection: the files move aside under the first suffix
# free for all of them.
system head -n 8 ~/scanned/33333.hodge > ~/out/33333.hodge
system cp ~/scanned/33333.hodge_settings ~/out
system touch ~/out/33333.hodge_summary_2
collect hodge_numbers
system cmp ~/collected/33333.hodge ~/out/33333.hodge && echo as collected
system ls ~/out
# A name used for another product.
build cy 115519
scan hodge_numbers quintic
build cy 33333
scan hodge_numbers quintic
system cmp ~/scanned/33333.hodge_summary ~/out/quintic.hodge_summary && echo as scanned
# Files whose settings cannot be told are not resumed as the run's own: a file without a record
# (begun before there was one), or with a record that does not name a setting (written before that
# setting was recorded), is moved aside as one of other settings is. With the same settings a run
# resumes its files.
set OutputDir ~/old
system mkdir ~/old
system head -n 8 ~/scanned/33333.hodge > ~/old/33333.hodge
scan hodge_numbers 33333
system cmp ~/scanned/33333.hodge ~/old/33333.hodge && cmp ~/scanned/33333.hodge_settings ~/old/33333.hodge_settings && echo same files
system head -n 8 ~/scanned/33333.hodge > ~/old/33333.hodge
system head -n 5 ~/scanned/33333.hodge_settings > ~/old/33333.hodge_settings
scan hodge_numbers
system head -n 8 ~/scanned/33333.hodge > ~/old/33333.hodge
scan hodge_numbers
system cmp ~/scanned/33333.hodge ~/old/33333.hodge && echo same files
system ls ~/old
# A run over part of the range of invariants is complete for that part only, and a file is not
# resumed under the other ordering of the simple currents.
set OutputDir ~/part
set loop start 5
scan hodge_numbers
system wc -l < ~/part/33333.hodge
set loop start 0
scan hodge_numbers
system cmp ~/scanned/33333.hodge ~/part/33333.hodge && echo as scanned
system head -n 8 ~/scanned/33333.hodge > ~/part/33333.hodge
set ZNX_VERSION on
scan hodge_numbers
system ls ~/part
