# A background run that meets an unknown command ends with the cause on standard output, with the
# other error texts, where a log that keeps only standard output finds it.
algebra a 1 3
fusoin 1
