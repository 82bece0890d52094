# Second start, same home: the refused search left no record of a search, and no ".finish"
system find ~ -name '*.finish' -o -name '*.none' -o -name '*.models' -o -name '*.stat'
