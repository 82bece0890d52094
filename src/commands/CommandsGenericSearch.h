// The commands of the generic standard-model search: "search generic_sm", "search non_susy_sm",
// the model scans and the instanton requirements.
#pragma once

#include <cstdio>

void installGenericSearchCommands();
// Writes the current model's name and a newline.
void printCurrentCY(FILE* stream);
// "set instanton intersection": the stack letter and the two numbers, missing ones 0.
int COM_set_instanton(void** commands, int parnum);
