build cy 122224
scan tadpoles ~/c1.models
scan tadpoles ~/c1.models 9
scan tadpoles ~/c2.models
finish
system ls ~ ~/N_Tensor122224
system cat ~/c1.analysed ~/c2.analysed
# Run again once more with both scans done: the scans leave the invariant of their lines current,
# as a scan of the lines does, and "finish" is written where the job's first "finish" was.
system rm ~/N_Tensor122224/Susy_MIPF__043.finish
build cy 122224
scan tadpoles ~/c1.models
scan tadpoles ~/c2.models
finish
system ls ~/N_Tensor122224
