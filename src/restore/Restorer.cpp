/*
 * Brings the open windows in line with the saved layout. restore makes missing desktops, matches
 * items against open windows, then goes through the desktops in order, launching each item without
 * a window and waiting for it before the next. A fresh scan in checkPlacement then moves or
 * reports windows on the wrong desktop. The run is a chain of coroutines: m_isRunning keeps a
 * second one out while the first is suspended, and cancelRequested is read only between steps, so
 * a cancelled run still switches back, logs its end and calls finish.
 */
#include "restore/Restorer.h"

#include "core/Clock.h"
#include "core/ShownTitle.h"
#include "core/WakeUp.h"
#include "desktops/DesktopSystem.h"
#include "matching/Matching.h"
#include "model/Store.h"
#include "platform/Platform.h"
#include "restore/ItemLauncher.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

// A wait looks again when a window appears, and at the latest after this long.
constexpr qint64 pollMs = 600;
// The layout may ask for any timeout; a wait of more than an hour for one window is never
// meant, and a timeout of 1e300 seconds would wait for ever.
constexpr double longestWindowWaitSeconds = 3600;
constexpr qint64 noWindowPauseMs = 1500;
// The system keeps at most this many desktops per display; asking Mission Control for more
// would only press its add button in vain.
constexpr qint64 maxDesktops = 16;

// Adds an s for every count but 1: 0 desktops, 1 desktop, 2 desktops.
QString plural(qint64 count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

// The timeout as whole seconds; numbers that are not finite or too large stay as they are.
QString wholeSeconds(double seconds)
{
    // Casting a double beyond the range of qint64 (about 9.2e18) is undefined, so the limit stays
    // well below it. 90.7 comes out as 90.
    if (std::isfinite(seconds) && std::abs(seconds) < 9.0e15)
        return QString::number(qint64(std::trunc(seconds)));
    return QString::number(seconds);
}

// Such an item doesn't say which window is its own. So checkPlacement reports no missing window
// for it, and waitForWindow settles for any new window of its app.
bool isBareCommand(const LaunchItem &item)
{
    return item.kind == ItemKind::command && item.match.isEmpty();
}

// Desktop numbers to space ids as the system has them at each call.
Matching::DesktopToSpace liveDesktopToSpace(DesktopSystem &desktops)
{
    // The function holds desktops by reference and must not outlive it.
    return [&desktops](qint64 desktop) { return desktops.spaceForDesktop(desktop); };
}

QSet<quint32> windowIDs(const QList<WindowInfo> &windows)
{
    QSet<quint32> ids;
    for (const WindowInfo &window : windows)
        ids.insert(window.id);
    return ids;
}

} // namespace

Restorer::Restorer(Platform &platform, DesktopSystem &desktops, Store &store)
    : m_platform(platform)
    , m_desktops(desktops)
    , m_store(store)
{
}

QList<ReportLine> Restorer::problems() const
{
    QList<ReportLine> lines;
    std::copy_if(m_report.cbegin(), m_report.cend(), std::back_inserter(lines),
                 [](const ReportLine &line) { return line.isProblem; });
    return lines;
}

void Restorer::log(const QString &text, bool isProblem)
{
    // The line is stored before the signal goes out, so a slot that calls report() sees it.
    m_report.append({text, isProblem});
    emit reportChanged();
    m_platform.systemLog().write(QStringLiteral("[Tovali] ") + text);
}

void Restorer::progress(const std::optional<QString> &text)
{
    if (onProgress)
        onProgress(text);
}

void Restorer::setRunning(bool running)
{
    m_isRunning = running;
    emit isRunningChanged(running);
}

void Restorer::finish()
{
    // The flag drops first, so a progress handler that gets the empty text already reads
    // isRunning() as false.
    setRunning(false);
    progress(std::nullopt);
}

QCoro::Task<> Restorer::restore(std::optional<qint64> onlyDesktop)
{
    if (m_isRunning)
        co_return;
    // Without trust the report is replaced by this single line and the run never becomes active,
    // so neither isRunningChanged nor onProgress is called.
    if (!m_desktops.isTrusted()) {
        m_desktops.requestTrust();
        m_report = {{m_desktops.words().missingTrust, true}};
        emit reportChanged();
        co_return;
    }

    // From here on every way out goes through finish(). A new early return must do the same, or
    // isRunning() stays true and later calls return at once.
    setRunning(true);
    // A cancel left over from an earlier run must not stop this one.
    cancelRequested = false;
    m_report.clear();
    emit reportChanged();
    // Edits made while the run goes on do not change it.
    const QList<DesktopConfig> layout = m_store.desktops();
    const AppSettings settings = m_store.settings();
    // Read before anything switches desktops, as a run over the whole layout returns here at the
    // end. An unknown desktop counts as 1.
    const qint64 startDesktop = m_desktops.currentDesktopNumber().value_or(1);
    // Asked for at each use, unlike the layout, which is read once.
    const auto name = [this](qint64 desktop) { return m_store.desktopName(desktop); };

    QList<qint64> numbers;
    if (onlyDesktop)
        numbers.append(*onlyDesktop);
    else
        for (qint64 n = 1; n <= layout.size(); ++n)
            numbers.append(n);
    if (numbers.isEmpty()) {
        finish();
        co_return;
    }

    // The highest number decides: restoring only desktop 4 still takes four desktops.
    const qint64 wanted = *std::max_element(numbers.cbegin(), numbers.cend());
    const qint64 count = m_desktops.desktopCount();
    if (count < wanted) {
        // Where desktops come into being on demand, ensuring them creates nothing to tell of.
        const bool creates = !m_desktops.makesDesktopsOnDemand();
        if (creates)
            progress(QStringLiteral("Creating ") + plural(wanted - count, QStringLiteral("desktop"))
                     + u'…');
        // The result is held against wanted, so it is read as a total, not as the number added. A
        // layout of 20 asks for 16; the shortfall is then logged as a problem and the run goes on
        // with the desktops there are.
        const qint64 created =
            co_await m_desktops.ensureDesktops(std::min(wanted, maxDesktops));
        if (created < wanted)
            log(QStringLiteral("Could only create %1 of %2 desktops.").arg(created).arg(wanted),
                true);
        else if (creates)
            log(QStringLiteral("Created ") + plural(wanted - count, QStringLiteral("desktop"))
                    + u'.',
                false);
    }

    QList<Matching::DesktopItem> work;
    for (qint64 n : numbers) {
        // Desktop numbers start at 1 and the layout's indexes at 0. A number outside the layout
        // has no items and is passed over.
        if (n < 1 || n > layout.size())
            continue;
        for (const LaunchItem &item : layout[n - 1].items)
            work.append({n, item});
    }
    if (work.isEmpty()) {
        log(QStringLiteral("Nothing to restore — add items in Edit Layout."), false);
        finish();
        co_return;
    }

    progress(QStringLiteral("Looking at open windows…"));
    // This has to follow the creation of desktops, so that the new ones can be looked up as spaces
    // too.
    Matching::Assignment assignment = Matching::assign(work, m_desktops.scanWindows(),
                                                       liveDesktopToSpace(m_desktops), m_platform);

    // Missing items by desktop, ascending; work-list order within a desktop.
    QMap<qint64, QList<LaunchItem>> missing;
    for (const Matching::DesktopItem &pair : work) {
        // The key is desktop and item id together, so the same id on two desktops counts as two
        // items.
        if (!assignment.contains({pair.desktop, pair.item.id}))
            missing[pair.desktop].append(pair.item);
    }

    // Desktops where nothing is missing have no entry here and are not switched to.
    for (auto group = missing.cbegin(); group != missing.cend() && !cancelRequested; ++group) {
        const qint64 desktop = group.key();
        progress(name(desktop) + QStringLiteral(": switching…"));
        // The switch comes before any launch, so that new windows open on the desktop in view. If
        // it fails, none of this desktop's items are launched; checkPlacement still looks for
        // their windows.
        if (!co_await m_desktops.switchToDesktop(desktop)) {
            log(name(desktop) + QStringLiteral(": couldn't switch to desktop ")
                    + QString::number(desktop) + u'.',
                true);
            continue;
        }
        for (const LaunchItem &item : group.value()) {
            if (cancelRequested)
                break;
            const QString itemLabel = label(item, m_platform);
            progress(name(desktop) + QStringLiteral(": opening ") + itemLabel + u'…');
            // Built anew for each item, because the one before may have added a window.
            // waitForWindow passes over these ids, so one window doesn't serve two items.
            QSet<quint32> claimed;
            for (const WindowInfo &window : std::as_const(assignment))
                claimed.insert(window.id);
            const WaitOutcome outcome =
                co_await waitForWindow(item, desktop, claimed, settings.windowTimeout);
            // A command that failed to start has said so, and did not run.
            if (outcome.window) {
                assignment.insert({desktop, item.id}, *outcome.window);
                log(name(desktop) + QStringLiteral(": opened ") + itemLabel + u'.', false);
            } else if (outcome.launched && isBareCommand(item) && !windowApp(item, m_platform)) {
                // Only here is a missing window a success. With a known app, waitForWindow has
                // already logged a timeout or stopped for a cancel.
                log(name(desktop) + QStringLiteral(": ran ") + itemLabel + u'.', false);
            }
        }
    }

    if (!cancelRequested) {
        progress(QStringLiteral("Checking window placement…"));
        // New windows get time to settle before the scan that judges where they are.
        co_await m_platform.clock().sleep(m_desktops.windowSettleMs());
        co_await checkPlacement(work, settings.moveMisplacedWindows);
    }

    // A cancelled run comes through here too. A run for one desktop ends on that desktop, any
    // other on the one the user started from.
    co_await m_desktops.switchToDesktop(onlyDesktop.value_or(startDesktop));
    if (cancelRequested)
        log(QStringLiteral("Cancelled."), false);
    // An empty report means that no step had anything to tell. The line logged for a cancel keeps
    // a cancelled run from claiming this.
    if (m_report.isEmpty())
        log(QStringLiteral("Everything was already in place."), false);
    finish();
}

// Matches the whole work list against a new scan instead of reusing restore's assignment, whose
// window data dates from before the later launches. The list is taken by value, so it lives in the
// coroutine's frame while this is suspended.
QCoro::Task<> Restorer::checkPlacement(QList<Matching::DesktopItem> work, bool moveMisplaced)
{
    const Matching::Assignment assignment = Matching::assign(
        work, m_desktops.scanWindows(), liveDesktopToSpace(m_desktops), m_platform);
    for (const Matching::DesktopItem &pair : work) {
        if (cancelRequested)
            break;
        const qint64 desktop = pair.desktop;
        const auto found = assignment.constFind({desktop, pair.item.id});
        if (found == assignment.cend()) {
            if (!isBareCommand(pair.item))
                log(m_store.desktopName(desktop) + QStringLiteral(": no window found for ")
                        + label(pair.item, m_platform) + u'.',
                    true);
            continue;
        }
        const WindowInfo window = found.value();
        const auto target = m_desktops.spaceForDesktop(desktop);
        // A window on several spaces is in place if one of them is the target. Without a known
        // space for the desktop there is nothing to compare, so the item is left alone.
        if (!target || window.spaces.contains(*target))
            continue;
        if (!moveMisplaced) {
            log(m_store.desktopName(desktop) + QStringLiteral(": ") + label(pair.item, m_platform)
                    + QStringLiteral(" is on another desktop (moving disabled)."),
                false);
            continue;
        }
        progress(QStringLiteral("Moving ") + window.appName + QStringLiteral(" to ")
                 + m_store.desktopName(desktop) + u'…');
        const MoveResult failure = co_await m_desktops.moveWindowToDesktop(window, desktop);
        // The result holds the failure, so an empty one means that the window was moved.
        if (failure)
            log(m_store.desktopName(desktop) + QStringLiteral(": couldn't move “")
                    + shownTitle(window.title) + QStringLiteral("” — ") + moveFailureMessage(*failure) + u'.',
                true);
        else
            log(m_store.desktopName(desktop) + QStringLiteral(": moved “")
                    + shownTitle(window.title) + QStringLiteral("” here."),
                false);
    }
}

// Launches the item and watches for its window. An outcome with launched true but no window covers
// a timeout, a cancel and an item with no app to look for; the first of these logs its own problem
// line. The item and the claimed ids are copies, so they stay valid across suspensions.
QCoro::Task<Restorer::WaitOutcome> Restorer::waitForWindow(LaunchItem item, qint64 desktop,
                                                           QSet<quint32> claimed, double timeout)
{
    const ProblemSink report = [this](const QString &line) { log(line, true); };
    const auto app = windowApp(item, m_platform);
    if (!app) {
        // Nothing to wait for; give the system a moment before the next item.
        switch (launch(item, m_platform, report)) {
        case LaunchResult::failed:
            co_return WaitOutcome{};
        case LaunchResult::nothingToStart:
            break;
        case LaunchResult::handedOver:
            co_await m_platform.clock().sleep(noWindowPauseMs);
            break;
        }
        co_return WaitOutcome{true, std::nullopt};
    }

    // This and the scan must come before the launch, or a window that opens at once would count as
    // old. An app that isn't running has no windows yet, hence the empty set.
    const QSet<qint32> processes = m_desktops.processIDsForBundle(*app);
    // Windows the app had before the launch.
    const QSet<quint32> before =
        processes.isEmpty() ? QSet<quint32>() : windowIDs(m_desktops.scanWindows(processes));
    if (launch(item, m_platform, report) != LaunchResult::handedOver)
        co_return WaitOutcome{};
    Clock &clock = m_platform.clock();
    timeout = std::min(timeout, longestWindowWaitSeconds);
    // The clock counts in milliseconds: a timeout of 30 seconds at 5000 gives a deadline of 35000.
    const double deadline = double(clock.now()) + timeout * 1000.0;
    const auto targetSpace = m_desktops.spaceForDesktop(desktop);

    for (;;) {
        // The negated comparison also catches a timeout that is not a number: std::min passes it
        // on, every comparison with it is false, and the wait gives up at once. A timeout of 0
        // gives up before the first look as well.
        if (!(double(clock.now()) < deadline)) {
            log(m_store.desktopName(desktop) + QStringLiteral(": gave up waiting for ")
                    + label(item, m_platform) + QStringLiteral(" after ") + wholeSeconds(timeout)
                    + QStringLiteral("s."),
                true);
            co_return WaitOutcome{true, std::nullopt};
        }
        if (cancelRequested)
            co_return WaitOutcome{true, std::nullopt};
        // Wakes on windowsChanged or after 600 ms. The deadline is tested before this wait and not
        // after it, so a window found in the last look still counts even if the deadline has just
        // passed.
        co_await wakeUp(clock, pollMs, &m_desktops, &DesktopSystem::windowsChanged);
        // Asked again on each pass, since the launch may have started a process that was not there
        // before.
        const QSet<qint32> running = m_desktops.processIDsForBundle(*app);
        if (running.isEmpty())
            continue;
        QList<WindowInfo> unclaimed;
        for (const WindowInfo &window : m_desktops.scanWindows(running)) {
            if (!claimed.contains(window.id))
                unclaimed.append(window);
        }

        std::optional<WindowInfo> best;
        int bestScore = 0;
        for (const WindowInfo &window : std::as_const(unclaimed)) {
            const int score = Matching::score(item, app, window, m_platform);
            // Only a strictly higher score replaces the best so far, so the first of equal windows
            // wins and a score of 0 never counts.
            if (score <= bestScore)
                continue;
            // A weak match counts only for a window that is new, or on the item's desktop.
            const bool acceptable = score > 1 || before.isEmpty() || !before.contains(window.id)
                                    || (targetSpace && window.spaces.contains(*targetSpace));
            // Score 1 leaves alone a window that was already open on another desktop; score 2
            // takes it wherever it is.
            if (acceptable) {
                best = window;
                bestScore = score;
            }
        }
        if (best)
            co_return WaitOutcome{true, best};
        // No window scored for this command, so the first new one of its app is taken. Other items
        // keep waiting for a match.
        if (isBareCommand(item)) {
            for (const WindowInfo &window : std::as_const(unclaimed)) {
                if (!before.contains(window.id))
                    co_return WaitOutcome{true, window};
            }
        }
    }
}
