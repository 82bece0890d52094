# A plain file named ".Defaults" in the home folder (prefs_folder_is_file.then.cmd starts with
# it): one warning at the start, the run goes on with the built-in values.
system rm -rf ~/.Defaults
system echo not a folder > ~/.Defaults
