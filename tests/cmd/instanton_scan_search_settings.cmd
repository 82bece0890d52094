# The instanton scan reads the lines of a search under the settings of that search's record, as
# the tadpole scan does: built under the other ordering, the product would name other boundaries
# by the labels of the lines. The search of colour stack 40 of invariant 3 of 12466 (two families)
# completes its ".analysed" and removes ".models"; the second start scans its first model for
# instantons with "ZNX_VERSION" on: the scan says it takes the ordering the search built the
# theory in from the record, builds the product in that one, and prints the table of the search's
# invariant.
build cy 12466
set SM_search Nfamily 2
select invariant 3
search generic_sm 40 41
system echo set SM_search Nfamily 2 > instanton_scan_search_settings.then.cmd
system echo set ZNX_VERSION on >> instanton_scan_search_settings.then.cmd
system head -1 ~/N_Tensor12466/Susy_MIPF__003[40:41].analysed | cut -d' ' -f1 | sed 's|^|scan instanton ~/N_Tensor12466/Susy_MIPF__003[40:41].models |' >> instanton_scan_search_settings.then.cmd
