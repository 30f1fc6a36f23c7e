// Tovali on a Linux desktop: a virtual X server under openbox with real clients. A desktop
// switch from request to the window manager's property change, a window move, a scan of 200
// windows, and a whole restore of three desktops next to the time the apps themselves take to
// start, one after another, measured in turns with it.
#include "desktops/x11/EwmhState.h"
#include "desktops/x11/X11Desktops.h"
#include "model/Store.h"
#include "platform/linux/LinuxPlatform.h"
#include "restore/Restorer.h"
#include "support/CommandRun.h"
#include "support/X11Session.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

// A session and the desktops Tovali sees in it.
struct Desktop {
    X11Session session;
    LinuxPlatform platform;
    std::unique_ptr<X11Desktops> desktops;
    std::unique_ptr<X11Connection> client;

    Desktop()
    {
        if (!session.isReady())
            return;
        // What Tovali opens shows up there too.
        qputenv("DISPLAY", session.display().toUtf8());
        desktops = std::make_unique<X11Desktops>(platform, X11Connection::open(session.display()).connection);
        // A connection of its own, as another program's.
        client = X11Connection::open(session.display()).connection;
    }

    bool ready(benchmark::State &state) const
    {
        if (!desktops || !client)
            state.SkipWithError(qPrintable("no X session: " + session.error()));
        return desktops && client;
    }

    // Until done() holds, looking every half millisecond; false after ten seconds.
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents();
            QThread::usleep(500);
        }
        return true;
    }

    qsizetype windowsOf(const QString &app, bool withDocument = false) const
    {
        qsizetype count = 0;
        for (const WindowInfo &window : desktops->scanWindows(std::nullopt))
            count += window.bundleID == app && (!withDocument || window.document);
        return count;
    }

    // Closes every client, as the window manager lists them, and goes home to desktop 1.
    bool closeAll()
    {
        for (const xcb_window_t window : EwmhState::clientList(*client, 0))
            xcb_kill_client(client->xcb(), window);
        client->flush();
        return waitFor([&] { return EwmhState::clientList(*client, 0).isEmpty(); })
               && QCoro::waitFor(desktops->switchToDesktop(1));
    }
};

void BM_SwitchDesktop(benchmark::State &state)
{
    Desktop desktop;
    if (!desktop.ready(state))
        return;
    qint64 number = 1;
    for (auto _ : state) {
        number = number == 1 ? 2 : 1;
        if (!QCoro::waitFor(desktop.desktops->switchToDesktop(number))) {
            state.SkipWithError("the switch did not happen");
            break;
        }
    }
}
BENCHMARK(BM_SwitchDesktop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveWindow(benchmark::State &state)
{
    Desktop desktop;
    if (!desktop.ready(state))
        return;
    desktop.session.startClient("xclock");
    if (!Desktop::waitFor([&] { return desktop.windowsOf("xclock") == 1; })) {
        state.SkipWithError("xclock did not show");
        return;
    }
    const WindowInfo window = desktop.desktops->scanWindows(std::nullopt).first();
    qint64 number = 1;
    for (auto _ : state) {
        number = number == 2 ? 3 : 2;
        if (QCoro::waitFor(desktop.desktops->moveWindowToDesktop(window, number))) {
            state.SkipWithError("the move did not happen");
            break;
        }
    }
}
BENCHMARK(BM_MoveWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Scan200Windows(benchmark::State &state)
{
    constexpr int count = 200;
    Desktop desktop;
    if (!desktop.ready(state))
        return;
    xcb_connection_t *xcb = desktop.client->xcb();
    for (int n = 0; n < count; ++n) {
        const xcb_window_t window = xcb_generate_id(xcb);
        xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, desktop.client->root(0), 10 + n % 50,
                          20 + n % 40, 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        const QByteArray wmClass("bench\0Bench\0", 12);
        const QByteArray title = "Window " + QByteArray::number(n);
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            wmClass.size(), wmClass.constData());
        xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            title.size(), title.constData());
        xcb_map_window(xcb, window);
    }
    desktop.client->flush();
    if (!Desktop::waitFor([&] { return desktop.windowsOf("bench") == count; })) {
        state.SkipWithError("the windows did not show");
        return;
    }
    qsizetype found = 0;
    for (auto _ : state)
        found = desktop.desktops->scanWindows(std::nullopt).size();
    state.counters["windows"] = double(found);
}
BENCHMARK(BM_Scan200Windows)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seconds from starting a client until Tovali can tell its window (an xterm's with its
// folder). It looks again at each change the X server reports, as a restore does, and no
// scans run between them to slow the client down.
double startUpSeconds(Desktop &desktop, const QString &program, const QString &folder, const QString &app)
{
    const qsizetype before = desktop.windowsOf(app);
    QElapsedTimer timer;
    timer.start();
    desktop.session.startClient(program, {}, folder);
    while (desktop.windowsOf(app, app == u"debian-xterm") <= before) {
        if (timer.elapsed() > 10000)
            return -1;
        // Until the next event, and at the latest the restore's own poll.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 600);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// Desktop 1: an xterm in folder a; 2: an xterm in folder b; 3: an xclock. Every run starts on
// desktop 1 with nothing open.
void BM_RestoreThreeDesktops(benchmark::State &state)
{
    Desktop desktop;
    if (!desktop.ready(state))
        return;
    QTemporaryDir folder;
    const QString a = folder.filePath("a");
    const QString b = folder.filePath("b");
    QDir().mkpath(a);
    QDir().mkpath(b);
    const QString layoutPath = folder.filePath("layout.json");
    CommandRun::writeFile(layoutPath, QStringLiteral(R"({"desktops": [
      {"name": "A", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "%1"}]},
      {"name": "B", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "%2"}]},
      {"name": "Clock", "items": [{"kind": "app", "appBundleID": "xclock"}]}]})")
                                          .arg(a, b)
                                          .toUtf8());

    Store store(desktop.platform, layoutPath);
    store.load(3);
    Restorer restorer(desktop.platform, *desktop.desktops, store);
    double restoreSeconds = 0;
    double appsSeconds = 0;
    for (auto _ : state) {
        // In turns: the apps started one after another, as a restore opens them, then the restore.
        state.PauseTiming();
        const QList<double> apps{startUpSeconds(desktop, "xterm", a, "debian-xterm"),
                                 startUpSeconds(desktop, "xterm", b, "debian-xterm"),
                                 startUpSeconds(desktop, "xclock", {}, "xclock")};
        if (apps.contains(-1) || !desktop.closeAll()) {
            state.SkipWithError("the apps did not start");
            break;
        }
        for (const double app : apps)
            appsSeconds += app;
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(restorer.restore(std::nullopt));
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        restoreSeconds += seconds;
        state.SetIterationTime(seconds);
        if (!restorer.problems().isEmpty()) {
            state.SkipWithError(qPrintable("the restore had problems: " + restorer.problems().first().text));
            break;
        }
        state.PauseTiming();
        if (!desktop.closeAll())
            state.SkipWithError("the windows did not close");
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["restore_s"] = restoreSeconds / runs;
    state.counters["apps_s"] = appsSeconds / runs;
    state.counters["ratio_to_apps"] = restoreSeconds / appsSeconds;
}
BENCHMARK(BM_RestoreThreeDesktops)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace
