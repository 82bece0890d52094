# Read after the damaged lines: Maxrank 12 and High_precision; the others keep their built-in
# values. The severity mask is the built-in one, so no notice becomes a question.
show maxrank
show high_precision
show s_matrix maxdisk
show maxcurrent
show outputdir
show tadpole maxconf
show super
algebra a 1 40
algebra a 1 3
s 1 2
