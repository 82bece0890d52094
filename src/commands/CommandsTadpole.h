// The commands of the tadpole conditions.
#pragma once

#include <vector>

void installTadpoleCommands();
// Bounds and kernel of the tadpole system.
void installTadpoleBoundCommands();
// One line saying what a tadpole solver's result code means; none after a stop request, for
// which the command is said to be interrupted.
void manageDiophantineCode(int rc);
// Entries "index:value" of a tadpole check into values, whose size is the number of indices the
// check has; false, with a report naming the form or the indices allowed, for a bad entry.
bool readIndexedEntries(const char* routine, const char* noun, void** params, int parnum,
                        std::vector<int>& values);
// The commands that solve the tadpole conditions.
void installTadpoleSolveCommands();
