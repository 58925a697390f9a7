#pragma once

// Ctrl+C (SIGINT), kill's SIGTERM and a closed terminal's SIGHUP end a
// capture early without leaving its temporary files behind. The first such
// signal is only noted: the capture stops at its next picture, ends ffmpeg,
// removes what it made for itself and then ends by that same signal, so that
// whoever started it sees an interrupted program. A second one, for a capture
// held up by an ffmpeg that no longer reads, ends it at once, after removing
// the temporary files named beforehand. A signal that the capture's parent
// had ignored (nohup, a shell's background job) stays ignored.

#include <string>

void catchInterruptions();

// The signal that interrupted the capture; 0 while none has.
int interruption();

// Names a temporary file for a second signal to remove. Called before the
// file is made.
void removeIfInterruptedTwice(const std::string& path);

// Ends the program by `signal`, as if it had not been caught.
[[noreturn]] void endByInterruption(int signal);
