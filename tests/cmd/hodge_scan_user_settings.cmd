# The Hodge and invariant-data scans leave the settings they change as the user set them: the
# primary selection, "loop start" and "loop end". The user's primary selection is not in force
# during a scan: with only the vacuum selected, the invariants had no massless fields and one
# Ishibashi label. The quintic 33333 has 18 invariants.
build cy 33333
set OutputDir ~/plain
scan MIPF_data
set OutputDir ~/out
set Primary_selection vacuum
scan MIPF_data
system cmp ~/plain/33333.mipf_data ~/out/33333.mipf_data && echo same lines
# The vacuum selection is still in force: the invariant built next is truncated to it.
set Invariant max_display 3
set loop_command {browse bulk_invariant}
scan invariants 1
set loop_command off
# A scan limited by the user records the invariants 2 to 5 and leaves the limits as they were.
set loop start 2
set loop end 5
scan hodge_numbers part
system cat ~/out/part.hodge
show loop start
show loop end
