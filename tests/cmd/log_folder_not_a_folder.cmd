# A named pipe where the log folder goes: the start does not wait for it, the log is given up at
# its first line with one line that says what stands there, and every line runs. The switch is
# off for this run only, as "show log" says: the saved setting stays on.
system rm -rf ~/Logs
system mkfifo ~/Logs
set log on
save preferences
print after
show log
