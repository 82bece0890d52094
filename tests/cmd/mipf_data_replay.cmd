# ".mipf_data" replays the invariant it was written from, whatever the selection switches are when
# the search runs. The second start runs the two files written here, each followed by the count of
# boundaries, which tells the invariants of 33333 apart: 800 and 32 as below.
build cy 33333
# Permutations kept: the eighth invariant differs from the eighth one of a collection that rejects
# them, the default.
set Reject permutations off
collect simple_current_invariants
select invariant 8
total boundaries
search generic_sm 799 800
# Symmetric invariants only: the seventh is not the seventh of all; the switch is off again when
# the search runs.
set Reject permutations on
set Selection symmetric on
collect simple_current_invariants
select invariant 7
total boundaries
set Selection symmetric off
search generic_sm 31 32
# The rebuilding lines; the last line of each file names what the user does next.
system grep -hv spectrum_action ~/N_Tensor33333/Susy_MIPF__008[799:800].mipf_data > mipf_data_replay.then.cmd
system echo total boundaries >> mipf_data_replay.then.cmd
system grep -hv spectrum_action ~/N_Tensor33333/Susy_MIPF__007[31:32].mipf_data >> mipf_data_replay.then.cmd
system echo total boundaries >> mipf_data_replay.then.cmd
