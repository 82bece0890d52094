# A copy that cannot be put in place at the end of a background run (a folder was put at its name)
# stays beside it and is named, and the run ends with exit 1; the second start shows what it holds.
file ~/out.txt
print {the only copy}
system mkdir ~/out.txt
