# An earlier version searched the exceptional invariant made from invariant 3 of the Gepner model
# 123418 over no orientifold (an exceptional invariant has no orientifold list) and left ".none",
# the marker of a search that found no candidate, with a record of its boundaries and crosscaps as
# "none". The search now refuses an invariant without an orientifold list before it reads or
# moves a file: that ".none" is not taken for an answer, and the refusal ends the background run.
system mkdir -p ~/N_Tensor123418 && cp generic_sm_exceptional_none.settings ~/N_Tensor123418/Susy_MIPF__003.settings && touch ~/N_Tensor123418/Susy_MIPF__003.none
build cy 123418
select invariant 3
make bulk exceptional
search generic_sm
