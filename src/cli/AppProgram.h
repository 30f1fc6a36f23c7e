#pragma once

// Runs the app in its own program in place of this process (same process, arguments and
// environment), telling it this command's path. Returns only when the app cannot be
// started, with the exit status to end with.
int execApp(char *argv[]);
