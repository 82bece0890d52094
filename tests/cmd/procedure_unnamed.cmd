# A procedure whose header holds only its parameters has no name to be called by: it is refused
# plainly, as a name in use is, which ends a background run as any refused command does.
procedure (a) {print a}
print not reached
