# What the records of a generic search name besides the way to the invariant: the subgroup start
# its number counts from, what the invariant is (which "select invariant" checks), and the
# ordering the theory was built in. The second start runs the records written here, each followed
# by "browse mipf": it shows the invariants this start searched, and refuses a record whose
# invariant is another one.
build cy 122224
set Selection symmetric on
# The invariants after a subgroup start are numbered from it: the record starts there too, from
# the start the number was counted from; one set after the selection, in force for the search,
# follows the selection line.
start subgroup 3 5
select invariant 7
start subgroup -1 -1
browse mipf
search generic_sm
system grep -h -e ^start -e ^select ~/N_Tensor122224/Susy_MIPF__007.mipf_data
# An invariant without a number (chosen in its subgroup) has files of its own, named by what it
# is, and its record selects it by its matrix.
set autoselect 1
select simple_current_invariant 2
set autoselect off
browse mipf
search generic_sm
system ls ~/N_Tensor122224
system grep -c "^select invariant (.* 400:17092be87b261051:new$" ~/N_Tensor122224/Susy_MIPF__unnumbered_400_17092be87b261051.mipf_data
# Set after the build, the switch leaves the theory as built: the model database and the record
# of settings name the present ordering, and the record sets the switch after the build, as here.
set Selection symmetric off
start subgroup -1 -1
build cy 12466
set SM_search Nfamily 2
set ZNX_VERSION on
select invariant 3
search generic_sm 40 41
system cat ~/Models.ordering
system grep -h ZNX ~/N_Tensor12466/Susy_MIPF__003[40:41].settings
system cat ~/N_Tensor12466/Susy_MIPF__003[40:41].mipf_data
system grep -hv spectrum_action ~/N_Tensor122224/Susy_MIPF__007.mipf_data > generic_sm_record_identity.then.cmd
system echo browse mipf >> generic_sm_record_identity.then.cmd
system grep -hv spectrum_action ~/N_Tensor122224/Susy_MIPF__unnumbered_400_17092be87b261051.mipf_data >> generic_sm_record_identity.then.cmd
system echo browse mipf >> generic_sm_record_identity.then.cmd
system grep -hv spectrum_action ~/N_Tensor12466/Susy_MIPF__003[40:41].mipf_data >> generic_sm_record_identity.then.cmd
system echo browse mipf >> generic_sm_record_identity.then.cmd
system echo select invariant 3 336:0123456789abcdef:new >> generic_sm_record_identity.then.cmd
system echo browse mipf >> generic_sm_record_identity.then.cmd
