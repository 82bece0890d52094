show maxrank
show maxcurrent
show high_precision
show autostore
show tadpole info_level
show outputdir
show outputfileprefix
show outputfilepostfix
