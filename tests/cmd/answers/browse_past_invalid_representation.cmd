system mkdir ~/db
system echo new > ~/db/Models.ordering
system printf '0 13 1 2 U3O2U1_test -\n' > ~/db/Models.stat
system printf '13 0 2 3 22 23 7 8 -1 -1 3 2 1 0\n' > ~/db/Models.data
system printf '0 1 0 0 3 2 1 0 0 0 0 0 0 0 0 0 -4 0 0 4 0 0 0 0 0 0 0 0 1 0 0 0 12 0 0 2147483647 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 13 -1 0 122224 43\n' > ~/db/Models.list
set ModelDir ~/db
browse standard_model 13
system sed -i 's/ 2147483647 / 1 /' ~/db/Models.list
browse standard_model 13
Continue
browse standard_model 13
Stop
print done
