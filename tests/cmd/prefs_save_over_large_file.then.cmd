# The next start finds the same file, not read again.
system head -n 1 ~/.Defaults/Tarvik6
system wc -c < ~/.Defaults/Tarvik6
