# su(3) level 9 (c = 6, bosonic D = 20) with unitary stacks only: the loops would be far too
# long, so "Tadpole completeness" 1 lets only the few-brane search run. On the boundaries 1, 9,
# 36 and 46 the rows read N_1 = N_9 + N_36 and N_9 + 2 N_36 + 2 N_46 = 512: one stack 46: 256,
# the pairs 1,9: 512 and 1,36: 256, and the triples 1,9,36, 1,9,46, 1,36,46 and the quadruple,
# whose values the rows leave open; of those the search takes the first point it walks (the
# values the rows leave free at 1). It accepts seven solutions, reported as seven, not as one.
# The search leaves no threshold behind: checking one of its one-stack solutions afterwards
# shows it instead of rejecting it as known.
algebra a 2 9
set Tadpole unitary_groups_only on
set Tadpole completeness 1
set Tadpole show_solution on
solve tadpole
check CP 46:256
