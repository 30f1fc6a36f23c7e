#pragma once

#include <QCoro/QCoroTask>

// Runs the main event loop while task works and returns the exit status it produced.
// Should the loop end on its own first, the status is the loop's (0 unless someone asked
// otherwise).
int execUntilDone(QCoro::Task<int> task);
