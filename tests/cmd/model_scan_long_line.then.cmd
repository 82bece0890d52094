# Zero bytes a crash left as the last line, with its newline: the line is dropped, nothing is
# kept of it, and the scan completes the file after the lines before it.
system printf '11 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_11 0\n' > y.models
scan tadpoles y.models
system head -c 70000 /dev/zero >> y.analysed && echo >> y.analysed
system printf '11 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_11 0\n12 122224 43 0 99 0 0 0 1 0 0 0 U1_V_0_12 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n' > y.models
scan tadpoles y.models
print scanned
system tr '\0' 0 < y.analysed | cut -c 1-60
system ls y.*
