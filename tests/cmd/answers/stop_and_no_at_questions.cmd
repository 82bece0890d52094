algebra a 1 3
set Super on
solve tadpole
stop
show Super
build cy 33333
solve tadpole kernel
no
solve tadpole kernel
stop
print done
