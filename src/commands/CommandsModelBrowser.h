// The command "browse standard_model": one model of a read-only model database.
#pragma once

void installModelBrowserCommands();

int COM_browse_generic(void** commands, int parnum);
