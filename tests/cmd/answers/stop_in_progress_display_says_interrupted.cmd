system mkdir -p ~/Library/Tarvik
system ln -s /dev/full ~/Library/Tarvik/A2_characters
algebra a 2 12
indices 4
Stop
algebra a 2 12
indices 4
