# Only the header line is taken: "display" shows the four columns shown when nothing is saved,
# without a header. What is saved again holds the built-in library folder and the layout of
# every column of the table.
algebra a 1 3
display
save preferences
system grep -e '^"TarvikPath"' -e '^"Table:Spectrum:' ~/.Defaults/Tarvik6 | sort
