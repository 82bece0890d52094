# A command of the other input mode is refused with the command that switches to its mode: after a
# product, "algebra" names "single"; a refusal ends a background run, so the second start
# (single-algebra mode at start-up) shows that "current" names "tensor".
tensor
g a 1 4
current 1
compute spectrum
algebra a 1 4
