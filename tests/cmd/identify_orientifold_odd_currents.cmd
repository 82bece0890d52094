# su(3) at level 1 has three simple currents, each the square of another (1 = 2 x 2, 2 = 1 x 1):
# every Klein bottle current gives the one orientifold of the list, K = 0 of tension 1/sqrt(3).
algebra a 2 1
set kleinbottle 2
browse current Orientifold
identify orientifold
set kleinbottle 1
identify orientifold
browse Orientifolds
