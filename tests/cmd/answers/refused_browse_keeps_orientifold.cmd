set Super off
algebra a 1 1
set kleinbottle 1
set Tadpole show_solution on
browse standard_model 1
OK
solve tadpole
browse standard_model 1
Stop
solve tadpole
set ZNX_VERSION off
set Reject permutations on
set Orientifold on
show orientifold
solve tadpole
print done
