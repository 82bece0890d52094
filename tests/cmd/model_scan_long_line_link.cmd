# A ".analysed" that is a symbolic link to the file elsewhere, damaged by a line longer than any a
# scan writes with lines after it: the copy kept whole must hold the damaged file itself, not a
# second link to the file that is then cut.
system mkdir -p kept && printf '11 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_11 0\n' > kept/l.models
scan tadpoles kept/l.models
system head -c 65538 /dev/zero | tr '\0' 7 >> kept/l.analysed && echo >> kept/l.analysed && printf '12 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_12 0\n' >> kept/l.analysed
system mv kept/l.analysed kept/real.analysed && ln -s real.analysed kept/l.analysed && cp kept/real.analysed damaged
system printf '11 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_11 0\n12 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_12 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n' > kept/l.models
scan tadpoles kept/l.models
print scanned
system cut -c 1-60 kept/l.analysed
system cmp -s damaged kept/l.analysed_0 && echo kept whole || echo not kept
system test -L kept/l.analysed && echo still a link
