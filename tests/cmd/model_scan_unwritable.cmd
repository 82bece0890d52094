# A results file that the scan cannot append to refuses the scan before it solves anything: a
# folder stands in the place of x.analysed. Found only at the first result, it left each result
# unwritten, and the scan ended by removing x.models.
system printf '3 122224 36 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > x.models
system mkdir x.analysed
scan tadpoles x.models
