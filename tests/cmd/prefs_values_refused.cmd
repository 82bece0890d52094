# Saved values that the program cannot take whole (prefs_values_refused.then.cmd starts with them):
# table layouts of more or fewer columns than the table has or with characters it does not take,
# and a library folder longer than its name can be kept, are each named and skipped, so that the
# built-in values stay and "save preferences" writes those back, not a cut value.
system printf '"Table:Spectrum:PrintPrefs" "' > ~/.Defaults/Tarvik6
system head -c 200 /dev/zero | tr '\000' 1 >> ~/.Defaults/Tarvik6
system printf '"\n"Table:Spectrum:Adjustments" "RRR"\n"Table:Spectrum:Spacings" "1111111111111111112"\n' >> ~/.Defaults/Tarvik6
system printf '"Table:Spectrum:Header" "0"\n"Table:Spectrum:PrintPrefs" "1110000000000000002"\n' >> ~/.Defaults/Tarvik6
system printf '"TarvikPath" "' >> ~/.Defaults/Tarvik6
system head -c 1500 /dev/zero | tr '\000' L >> ~/.Defaults/Tarvik6
system printf '"\n' >> ~/.Defaults/Tarvik6
