# su(2) at level 1 with the Klein bottle current in the bosonic string: a unitary pair of branes
# (boundary 0 and its conjugate 1) carrying 4096 cancels the tadpoles; 4000 leaves the tadpole of
# the vacuum 96 branes short, and the check names it: the branes give 4000 sqrt 2, the O-plane
# -4096 sqrt 2.
set Super off
algebra a 1 1
set kleinbottle 1
check CP 0:4096
check CP 0:4000
