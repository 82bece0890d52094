# The line that says a killed run's files were put back is in the "file" copy as on the screen:
# here the record of a run killed as it added a character to "A2_characters", which it had not
# made yet, is found by "indices".
file ~/copy.txt
system mkdir -p ~/Library/Tarvik
system echo Tarvik write group 999999999@$(uname -n) > ~/record
system echo append -1 9 >> ~/record
system echo ~/Library/Tarvik/A2_characters >> ~/record
system echo end >> ~/record
system mv ~/record ~/Library/Tarvik/A2_characters.group999999999@$(uname -n)
algebra a 2 1
indices
file off
print {copy follows}
system cat ~/copy.txt
