% A command with keywords of its own that takes no argument, given one that names none of them,
% fails on its own error: the word it left unread is named nowhere as an unknown keyword.
set Super off
algebra a 1 1
browse heterotic 99999
print not reached
