# An invariant chosen under a primary selection has rows for the selected fields only; the
# boundary theory is that of the whole invariant, as if the selection had come after the choice.
# A simple-current invariant has as many boundary labels as Ishibashi labels. In su(2)_2 x su(2)_2
# (9 fields) invariant 1 permutes no field: 9 of each; invariant 3 has the orbit of the vacuum,
# fields 4 and 6 with untwisted stabilisers of order 2 and field 8 with one of order 4: 1+2+2+4.
set Super off
tensor
reset tensor
g a 1 2
g a 1 2
compute spectrum
set primary_selection massless
select invariant 1
solve tadpole
total ishibashi
total boundaries
select invariant 3
total ishibashi
total boundaries
browse boundary
set primary_selection vacuum
select invariant 2
total ishibashi
total boundaries
