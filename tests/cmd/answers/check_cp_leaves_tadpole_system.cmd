set Super off
algebra a 1 1
set kleinbottle 1
set Tadpole show_solution on
check CP 0:3
OK
solve tadpole
check CP 0:3
stop
browse tadpole equations
check CP_instanton 0 0:3
solve tadpole
check CP 0:4096
browse tadpole equations
fix CPmult 0:4096
check CP 0:3
OK
browse tadpole equations
fix CPmult
check CP 0:3 1:3
Ignore
solve tadpole
browse brane-spectrum 0:4096
solve tadpole
print done
