#pragma once

// The process entry: reads the arguments and the environment once, picks the mode, and
// runs it. Returns the process's exit status.
int runTovali(int argc, char *argv[]);
