# A preferences file larger than a start reads (1 MB) was not read at the start, so its values
# were never taken: "save preferences" leaves it as it is and says so (it replaced it, losing
# them), which ends a background run as a failed save does.
system printf '"OutputDir" "/data/mine"\n' > ~/.Defaults/Tarvik6
system head -c 1100000 /dev/zero | tr '\0' ' ' >> ~/.Defaults/Tarvik6
save preferences
print not reached
