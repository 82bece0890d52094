# A ".models" file written anew under the name of one whose scan completed (c1.analysed ends with
# its end line, c1.models was removed): its line of model 9 was analysed before, that of model 5
# cannot be scanned, since no scan goes on in a complete results file. The scan says so and how to
# go on, and not that nothing is left to do; the background run ends as on an error. Moved aside
# as it says, the line is scanned. Lines of "build cy 122224", invariant 43.
system printf '9 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_9 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n' > ~/c1.models
scan tadpoles ~/c1.models
system printf '9 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_9 0\n5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n' > ~/c1.models
scan tadpoles ~/c1.models
