# A background run that ends on an unknown function inside an expression leaves nothing behind.
evaluate sqrt(-1)
