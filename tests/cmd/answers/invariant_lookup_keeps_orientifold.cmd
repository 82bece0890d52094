set Super off
algebra a 1 1
set kleinbottle 1
set Tadpole show_solution on
solve tadpole
browse bulk_invariant 0:1
check invariant 0:3
conjugate 0:1
transpose 0:1
multiply 0:1 0:1
solve tadpole
check invariant 0
browse bulk_invariant 0
conjugate 0
transpose 0
multiply 0 0
check invariant 1
solve tadpole
browse bulk_invariant none
check invariant none
conjugate none
transpose none
multiply none 0
solve tadpole
select invariant 0:1
solve tadpole
