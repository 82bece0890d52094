# The automatic choice of invariant is shown as it was set
show autoselect
set autoselect 3
show autoselect
set autoselect off
show autoselect
