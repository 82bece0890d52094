set Super off
algebra a 1 1
set kleinbottle 1
set Tadpole show_solution on
solve tadpole
browse bulk_invariant 00
check invariant 000
conjugate 00
transpose 00
multiply 00 00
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
select invariant 00
solve tadpole
