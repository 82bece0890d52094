# A line naming a tensor product or an invariant that does not exist loses only itself: it is
# refused with status 0 in the results and the scan goes on ("build cy 122224" has no invariant
# 999; 12345 is no code of the table, whose decoder's own report would end this file). Model 3,
# after them, is solved; every line has its result, so the scan completes and removes x.models.
# The second line of invariant 999 is refused without building it again.
system printf '1 12345 36 0 0 0 0 0 1 0 0 0 U1_V_0_1 0\n2 122224 999 0 0 0 0 0 1 0 0 0 U1_V_0_2 0\n4 122224 999 0 0 0 0 0 2 0 0 0 U2_V_0_4 0\n3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > x.models
scan tadpoles x.models
print scanned
system cat x.analysed
system test -e x.models || echo x.models removed
# An invariant whose model memory cannot be prepared (its ".none" says it has no models) leaves
# its line without a result: z.models is kept, and z.analysed gets no end line; the lines not
# scanned end the background run as an error does, and the second start lists the files. The
# ".none" is of the settings of this scan: their record is the one the scan of x.models wrote for
# the same invariant.
system printf '5 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > z.models
system touch z.none
system cp x.settings z.settings
scan tadpoles z.models
print scanned
