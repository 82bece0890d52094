# The record of the search, run in a fresh process.
load replay.cmd
browse orientifolds
