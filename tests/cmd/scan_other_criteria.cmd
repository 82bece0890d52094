# A complete ".analysed" is the answer of a scan only under the settings it was made with: x.models
# scanned whole, then written again and scanned under "Tadpole allow_OH_matter 0", has its results
# moved aside with their record, with a line naming the criterion, and solved afresh; the scan
# under the first settings again moves those aside in turn. The first line names an invariant the
# product does not have: refused before the results are compared, it is held until they are, and
# written into the new ones only.
system printf '2 122224 999 0 0 0 0 0 1 0 0 0 U1_V_0_2 0\n3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n' > lines
system cp lines x.models
scan tadpoles x.models
system cat x.analysed
system grep allow_OH x.settings
system cp lines x.models
set Tadpole allow_OH_matter 0
scan tadpoles x.models
system cat x.analysed
system grep allow_OH x.settings
system cp lines x.models
set Tadpole allow_OH_matter 3
scan tadpoles x.models
system ls x.*
