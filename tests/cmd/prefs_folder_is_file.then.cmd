# "save preferences" then fails with the reason, which ends a background run as a failed save
# does ("Preferences not saved", not "Syntax error"); the file stays as it was.
algebra a 1 3
s 1 2
save preferences
print not reached
