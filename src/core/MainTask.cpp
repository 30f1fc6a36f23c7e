/*
 * Drives a coroutine on the event loop and passes its status out through locals of the caller.
 */
#include "core/MainTask.h"

#include <QCoreApplication>

namespace {

QCoro::Task<> finishWith(QCoro::Task<int> task, bool &finished, int &status)
{
    status = co_await task;
    finished = true;
    QCoreApplication::exit(status);
}

} // namespace

int execUntilDone(QCoro::Task<int> task)
{
    bool finished = false;
    int status = 0;
    auto watcher = finishWith(std::move(task), finished, status);
    // A task that never suspended is done by now; its exit() came before exec() and would not end
    // the loop.
    if (finished)
        return status;
    const int loopStatus = QCoreApplication::exec();
    return finished ? status : loopStatus;
}
