# The scan says what it takes from the record, gives each line the search's status, and leaves the
# user's own subgroup start (none) in force after it: invariant 36 selected then is the other one,
# which a selection naming the searched one refuses (and the run ends there).
scan tadpoles ~/kept/Susy_MIPF__036[8:9].models
system cd ~/kept && grep -v name 'Susy_MIPF__036[8:9].analysed' | sort > ~/got && sort ~/want | cmp - ~/got && echo the statuses of the search
select invariant 36 288:e74cb5a668133fcf:new
