# A model line whose multiplicity no brane stack can have is refused by both scans with a message
# naming it, as a line with a boundary label out of range is ("build cy 122224", invariant 43,
# orientifold 0, on which boundary 2 carries at most 5 branes: its tension alone exceeds the
# O-plane's beyond that). Models 1 and 2 hold numbers whose double overflows an integer, model 3
# one more brane than fits, model 4 the most that fit, which with the other stacks exceed the
# tadpole bound: that is its result, no solution.
system printf '1 122224 43 0 2 7 12 17 2147483647 2 1 1 U3U2U1U1_VVVV_0_1 0\n2 122224 43 0 2 7 12 17 3 2 1 1073741824 U3U2U1U1_VVVV_0_2 0\n3 122224 43 0 2 7 12 17 6 2 1 1 U6U2U1U1_VVVV_0_3 0\n4 122224 43 0 2 7 12 17 5 2 1 1 U5U2U1U1_VVVV_0_4 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n' > b.models
system cp b.models i.models
scan tadpoles b.models
print scanned
system cat b.analysed
set instanton intersection a 0 4
scan instanton i.models 1
scan instanton i.models 2
scan instanton i.models 3
scan instanton i.models 4
print finished
