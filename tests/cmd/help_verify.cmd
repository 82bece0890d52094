# The help says that a command line with arguments goes in braces; so written it runs showing
# nothing (without them, "verify display 0 1" would run "display" alone).
help verify
algebra a 1 2
verify {display 0 1}
