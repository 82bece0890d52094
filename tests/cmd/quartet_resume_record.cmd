# A quartet search goes on from the files of its name only when their ".stat" records a search
# of its settings. Type I (D8 at level 1 extended by its spinor) is non-chiral: each search stops
# at once, but writes its header with the record, or compares it. A first search with
# "SM_search new_search" off, in a folder without files, writes them as a new one does.
tensor
g d 8 1
current 1
set Super on
compute spectrum
set SM_search Nfamily 1
search standard_model 3 5
system grep -o -e "^Search settings: SM_search Nfamily [0-9]*" -e "types .*" ~/N_Tensor/Susy_MIPF__000.stat
# Resumed for three families, the files are another search's: they are moved aside, and this one
# writes its own, as a new search.
set SM_search Nfamily 3
search standard_model 3 5
system ls ~/N_Tensor
system grep "families" ~/N_Tensor/Susy_MIPF__000.stat
# A resume of the same search, or of some of its types, goes on from the files; one of one
# orientifold and boundary a does not (it finds other hidden sectors than the search of all), nor
# one of more types.
search standard_model 3 5
search standard_model 3
search sm_solution 0 5 0
search standard_model
system ls ~/N_Tensor
# Every setting that differs is named. "ZNX_VERSION" set after the build leaves the theory, and
# the ordering the search runs in, as built: no difference.
set Tadpole allow_tachyons on
set ZNX_VERSION on
set SM_search No_frac on
search standard_model
set Tadpole allow_tachyons off
set ZNX_VERSION off
set SM_search No_frac off
# Files written before the record: what their header says is compared (the number of families,
# the types, the search criteria), and what it does not say cannot be told. Such files are moved
# aside, with the settings that differ and those the header does not name.
search standard_model
system sed -i '/^Search settings/d' ~/N_Tensor/Susy_MIPF__000.stat
set SM_search Nfamily 2
search standard_model
system sed -i -e '/^Search settings/d' -e '/^Number of families/d' ~/N_Tensor/Susy_MIPF__000.stat
set SM_search Nfamily 1
search standard_model
system ls ~/N_Tensor
system grep -c "Non-chiral extended theory" ~/N_Tensor/Susy_MIPF__000.stat
