# Second start, same home: the refused search made no folder there
system ls -A ~
