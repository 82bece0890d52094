# A collection labels each invariant with its number in the scan, which counts the invariants met
# again: on 12466 the scan meets 54 invariants, 27 of them distinct, and the collection records
# those 27 under the numbers they were first met with (6 is a repeat of one before it), each with
# the line a scan writes of it. Cut short within the gaps, it resumes to the files of an
# uninterrupted one; the first number the file lacks is 6, the invariant met again, which it does
# not record. A file of an earlier version's collection, which labelled the invariants as it
# stored them, has no "Numbering" in its record: its files are moved aside and the collection
# begins afresh.
build cy 12466
set OutputDir ~/whole
collect hodge_numbers
system tr -s ' ' < ~/whole/12466.hodge | cut -d' ' -f13 | tr '\n' ' ' && echo
system grep Numbering ~/whole/12466.hodge_settings
# Each line of the collection is the line a scan writes of that invariant: none is another.
set OutputDir ~/scan
scan hodge_numbers
system grep -v -x -F -f ~/scan/12466.hodge ~/whole/12466.hodge | wc -l
set OutputDir ~/out
system mkdir ~/out && cp ~/whole/12466.hodge_settings ~/out
system head -n 8 ~/whole/12466.hodge > ~/out/12466.hodge
collect hodge_numbers
system cmp ~/whole/12466.hodge ~/out/12466.hodge && cmp ~/whole/12466.hodge_summary ~/out/12466.hodge_summary && echo same files
system head -n 8 ~/whole/12466.hodge > ~/out/12466.hodge && sed -i '/^Numbering/d' ~/out/12466.hodge_settings
collect hodge_numbers
system cmp ~/whole/12466.hodge ~/out/12466.hodge && cmp ~/whole/12466.hodge_summary ~/out/12466.hodge_summary && echo same files
system ls ~/out
