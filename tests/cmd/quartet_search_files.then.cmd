# Second start: a new search moves earlier files aside, but not a folder in their place: it is
# refused likewise.
set SM_search new_search on
tensor
g d 8 1
current 1
set Super on
compute spectrum
search standard_model
