# The next start with the log saved on: given up once more, at the first line.
print first
print second
show log
