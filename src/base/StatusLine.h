// The status line of PrintNoRepeat as the stop handling sees it.
#pragma once

// The next status line is shown as the first one: after a stop, the next command's lines are as
// in a new process, with no repeat count carried over from the stopped command.
void forgetStatusLine();
