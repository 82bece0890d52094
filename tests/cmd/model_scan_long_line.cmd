# A line of ".analysed" longer than any a scan writes, with lines after it (what a crash leaves of
# a file being appended to when a block in its middle was lost), ends the reading there. The
# results of the scan go where the next reading reaches them: the file is kept whole beside it
# (x.analysed_0) and cut before that line, so that the scan goes on from the lines read, solves
# the lines after them once and completes it. The lines are refused (a boundary 99 the invariant
# does not have), each a result of its own.
system printf '11 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_11 0\n' > x.models
scan tadpoles x.models
system cp x.analysed whole
system head -c 65538 /dev/zero | tr '\0' 7 >> x.analysed && echo >> x.analysed && printf '12 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_12 0\n' >> x.analysed
system cp x.analysed damaged
system printf '11 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_11 0\n12 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_12 0\n13 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_13 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n' > x.models
scan tadpoles x.models
print scanned
system cut -c 1-60 x.analysed
system cmp damaged x.analysed_0 && echo kept whole
system ls x.*
