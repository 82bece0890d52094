# The input stays, and no solution was written to the output folder.
system cat x.models
system ls ~
