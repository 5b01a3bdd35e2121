// The program's command-line switches.
#pragma once

// Applies every switch of the command line to `Game`, later ones over earlier
// ones. The line is cut into tokens in place at each single blank; tokens are
// compared without regard to case, and unknown ones are ignored. Null does
// nothing.
void ApplyCommandLine(char* commandLine);
