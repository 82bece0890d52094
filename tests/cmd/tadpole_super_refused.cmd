# su(2) level 2 has no superstring data: reading it switches "Super" off and asks whether to go
# on with an inconsistent space-time. A background run answers No and says so, as at any question:
# the command is refused, says why there is no verdict on the tadpole conditions, and the mode is
# said to be back on, as it is, so that the next solve asks again.
algebra a 1 2
set Super on
solve tadpole
show Super
solve tadpole bounds
show Super
