# An output folder below the home folder of a user that does not exist is refused by every
# command that writes there, as the searches refuse it: the brane scan writes nothing, neither
# below a folder "~nosuchuser" in the working folder; the refusal ends the background run.
set OutputDir ~nosuchuser/x
build cy 122224
branescan
