# su(2) level 2 has no superstring data: reading it switches "Super" off and asks whether to go
# on with an inconsistent space-time. A background run answers No: the command is refused, so
# there is no verdict on the tadpole conditions, and the mode is said to be back on, as it is.
algebra a 1 2
set Super on
solve tadpole
show Super
solve tadpole bounds
show Super
