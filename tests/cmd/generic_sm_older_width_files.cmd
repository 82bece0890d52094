# Files an earlier version named with a fourth digit, as it did while more than 999 invariants were
# stored ("Susy_MIPF__0015"): a later search of the invariant finds them where they stand and goes
# on under their name, without a second set. On "build cy 12466" invariant 15 has no candidate for
# colour stack 18 (its ".none"); the candidates of invariant 17 are all scanned into a complete
# ".analysed". A quartet search of invariant 15 beside them keeps three digits, as an earlier
# version's did when reached without a collection: the generic search's set is still read whole.
# Here the files the generic searches write are given the older names; the next start
# (generic_sm_older_width_files.then.cmd) searches both invariants again.
build cy 12466
set SM_search Nfamily 2
select invariant 15
search generic_sm 18 19
search standard_model
select invariant 17
search generic_sm 18 19
system cd ~/N_Tensor12466 && mv 'Susy_MIPF__015[18:19].none' 'Susy_MIPF__0015[18:19].none' && mv 'Susy_MIPF__015[18:19].mipf_data' 'Susy_MIPF__0015[18:19].mipf_data' && mv 'Susy_MIPF__015[18:19].settings' 'Susy_MIPF__0015[18:19].settings'
system cd ~/N_Tensor12466 && mv 'Susy_MIPF__017[18:19].analysed' 'Susy_MIPF__0017[18:19].analysed' && mv 'Susy_MIPF__017[18:19].mipf_data' 'Susy_MIPF__0017[18:19].mipf_data' && mv 'Susy_MIPF__017[18:19].settings' 'Susy_MIPF__0017[18:19].settings' && mv 'Susy_MIPF__017[18:19].spectra' 'Susy_MIPF__0017[18:19].spectra'
