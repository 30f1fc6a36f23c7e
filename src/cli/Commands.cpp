/*
 * Carries out single commands and turns their outcome into an exit status: 0 for success, 1 when
 * the work failed or was only partly done, 2 for wrong usage. Capture and dump run straight
 * through, while restore and go are coroutines that need a running event loop until they finish.
 * Results are printed as they come; a failed save goes to the error output.
 */
#include "cli/Commands.h"

#include "cli/Invocation.h"
#include "core/Clock.h"
#include "core/Console.h"
#include "desktops/DesktopSystem.h"
#include "diagnostics/DumpReport.h"
#include "matching/Capture.h"
#include "model/Store.h"
#include "platform/Platform.h"
#include "restore/Restorer.h"

int captureCommand(Platform &platform, DesktopSystem &desktops, const std::function<Store &()> &openStore)
{
    // No window can be seen without the permission: the capture would empty every desktop.
    if (!desktops.isTrusted()) {
        desktops.requestTrust();
        Console::print(QStringLiteral("✗ ") + desktops.words().missingTrust);
        return 1;
    }
    Store &store = openStore();
    store.applyCapture(captureWindows(platform, desktops), true);
    // The store already holds the capture in memory here, but the command counts as failed unless
    // the file is written too.
    if (const auto failure = store.save()) {
        Console::printError(QStringLiteral("tovali: cannot save the layout to %1: %2")
                                .arg(store.fileURL(), *failure));
        return 1;
    }
    Console::print(QStringLiteral("Saved to ") + store.fileURL());
    return 0;
}

QCoro::Task<int> restoreCommand(Restorer &restorer, std::optional<qint64> onlyDesktop)
{
    // The callback captures nothing, so it stays valid after this coroutine has ended. A call
    // without text prints nothing.
    restorer.onProgress = [](const std::optional<QString> &text) {
        if (text)
            Console::print(QStringLiteral("… ") + *text);
    };
    co_await restorer.restore(onlyDesktop);
    for (const ReportLine &line : restorer.report())
        Console::print((line.isProblem ? QStringLiteral("✗ ") : QStringLiteral("• ")) + line.text);
    // The report is complete only after the await; the status comes from problems(), not from the
    // lines printed.
    co_return restorer.problems().isEmpty() ? 0 : 1;
}

QCoro::Task<int> goCommand(Platform &platform, DesktopSystem &desktops, qint64 number)
{
    const qint64 start = platform.clock().now();
    const bool switched = co_await desktops.switchToDesktop(number);
    // Read after the switch, to show where the user really ended up; -1 stands for a desktop that
    // cannot be told. The status follows the switch's own result, not this number.
    const qint64 now = desktops.currentDesktopNumber().value_or(-1);
    // The clock counts milliseconds: a difference of 1500 prints as 1.50s.
    const double seconds = double(platform.clock().now() - start) / 1000.0;
    Console::print(QStringLiteral("go %1: %2 now %3 ")
                       .arg(number)
                       .arg(switched ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(now)
                   + QString::asprintf("%.2fs", seconds));
    co_return switched ? 0 : 1;
}

int goUsageError()
{
    Console::print(QStringLiteral("--go needs a desktop number\n\n") + usageText());
    return 2;
}

int dumpCommand(Platform &platform, DesktopSystem &desktops, Store &store)
{
    printDumpReport(platform, desktops, store);
    return 0;
}
