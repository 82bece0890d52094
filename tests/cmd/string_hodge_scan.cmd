# The Gepner model 115519 has four simple-current invariants: two with Hodge numbers (65, 17) and
# two with the mirror pair (17, 65). The scan writes one line per invariant, then the end line
# (thirteen zeros and "name"); the summary lists the two distinct rows, the larger first Hodge
# number first.
set OutputDir ~/out
build cy 115519
scan hodge_numbers
system cat ~/out/115519.hodge
system cat ~/out/115519.hodge_summary
# A complete file is not scanned again.
scan hodge_numbers
# A loop stopped after the invariant numbered 1 leaves the data without the end line.
set loop end 1
scan hodge_numbers stopped
system cat ~/out/stopped.hodge
# The resumed scan starts after the last invariant read and completes the file.
set loop end 1000
scan hodge_numbers stopped
system cat ~/out/stopped.hodge
# A file cut in the middle of its second line (a crash while writing, which can leave NUL bytes
# behind, megabytes of them): the broken line is skipped, shown escaped by its first 60 bytes,
# and the scan resumes after the first invariant. The whole line is named as the scan names its
# lines ("cut"): one of another name is another run's.
system head -c 120 ~/out/115519.hodge | sed 's/ 115519$/ cut/' > ~/out/cut.hodge
system printf '\000\033[2J' >> ~/out/cut.hodge
system head -c 100000 /dev/zero >> ~/out/cut.hodge
system cp ~/out/115519.hodge_settings ~/out/cut.hodge_settings
scan hodge_numbers cut
system cat ~/out/cut.hodge
system cat ~/out/cut.hodge_summary
