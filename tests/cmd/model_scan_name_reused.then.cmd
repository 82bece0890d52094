# The complete results moved aside as the scan said: the lines are scanned, and the input removed.
system mv ~/c1.analysed ~/c1.analysed_0
scan tadpoles ~/c1.models
system ls ~
system cat ~/c1.analysed
