# A symbolic link that leads nowhere, as output folder, is refused before the search does any
# work, as a plain file is; the refusal ends the background run with exit code 1.
system ln -s ~/nowhere ~/link
set OutputDir ~/link
tensor
g d 8 1
current 1
set Super on
compute spectrum
search standard_model
