# A batch job that scans two ".models" files one after the other is killed by its time limit once
# the first scan has ended (here: the first start scans only the first file), and is submitted
# again unchanged. The completed scan removed c1.models; the job run again finds c1.analysed
# complete, has nothing left to do there (for every line, and for model 9), and goes on to scan
# c2.models and to "finish". Lines of "build cy 122224", invariant 43 (the scan builds both).
system printf '9 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_9 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > ~/c1.models
system printf '5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > ~/c2.models
scan tadpoles ~/c1.models
system ls ~
