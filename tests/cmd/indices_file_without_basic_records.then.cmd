# The next run reads all ten records, each once, and computes nothing.
algebra a 2 3
indices
system grep -c "^G " ~/Library/Tarvik/A2_characters
system grep -c . ~/Library/Tarvik/A2_indices
