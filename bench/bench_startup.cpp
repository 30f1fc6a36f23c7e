// A command's whole process, as a user runs it: `tovali --help` next to a program that uses
// Qt Core only (CPU time and peak memory), and `tovali --go N` on an X11 desktop next to the
// window manager's own tool, `wmctrl -s N` (start to exit). The two sides run in turns within
// one run, so the machine's load falls on both alike. And `--dump` and `--restore` with 400
// more desktop entries installed next to the same commands without them, and the dump once
// more without the entries cached.
#include "support/CommandRun.h"
#include "support/X11Session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// What one run cost. A default-constructed value has ok false and zero costs, which is what
// runProcess returns when it can't start or wait for the child, so callers check ok before they
// add the figures up.
struct ProcessCost {
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;
    double maxResidentMB = 0;
};

// Joins the two fields of a timeval: 1 s and 250000 µs give 1000 + 250 = 1250 ms.
double milliseconds(const timeval &time)
{
    return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
}

// Runs a program to its end, its output discarded, and measures what it cost.
ProcessCost runProcess(const std::vector<std::string> &command, const std::vector<std::string> &environment)
{
    // The pointers refer to the caller's strings without copying them, so both vectors must stay
    // alive until the child has called execve. The casts are there because execve takes pointers
    // to non-const char, and each array must end with a null pointer.
    std::vector<char *> argv;
    for (const std::string &part : command)
        argv.push_back(const_cast<char *>(part.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &variable : environment)
        envp.push_back(const_cast<char *>(variable.c_str()));
    envp.push_back(nullptr);

    // Started before the fork, so the wall time includes creating the process and loading the
    // program, not just its own work.
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output alone is redirected; messages on standard error still go where this
        // program's do.
        freopen("/dev/null", "w", stdout);
        // execve does not search PATH, so the first element of the command has to be a path to the
        // program. It returns only on failure.
        execve(argv[0], argv.data(), envp.data());
        // Ends the child at once without running the exit handlers it inherited from the
        // benchmark. Status 127 isn't 0, so the parent sees a program that could not be started as
        // a failed run.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the resources of this one child, whereas getrusage for children would add up
    // all those waited for so far.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return {};
    ProcessCost cost;
    cost.wallMs = double(timer.nsecsElapsed()) / 1e6;
    // A program ended by a signal counts as failed too, as it has no exit status.
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    cost.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    // Linux gives the peak resident size in kilobytes, so 20480 becomes 20 MB.
    cost.maxResidentMB = double(usage.ru_maxrss) / 1024;
    return cost;
}

// This process's environment with the given variables set. Inherited entries of the same names are
// left out first; otherwise a name would appear twice and a lookup would usually find the old
// value.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>> &changes)
{
    std::vector<std::string> environment;
    for (char **variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        bool replaced = false;
        // Tests whether the entry starts with the name and its equals sign: HOME matches
        // "HOME=/root" but not "HOMEPAGE=x".
        for (const auto &[name, value] : changes)
            replaced = replaced || entry.rfind(name + "=", 0) == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    for (const auto &[name, value] : changes)
        environment.push_back(name + "=" + value);
    return environment;
}

// Sums of the times, to be divided by the number of runs, but the highest memory peak of any run,
// which must not be divided.
struct Totals {
    double wallMs = 0, cpuMs = 0, maxResidentMB = 0;
    void add(const ProcessCost &cost)
    {
        wallMs += cost.wallMs;
        cpuMs += cost.cpuMs;
        maxResidentMB = std::max(maxResidentMB, cost.maxResidentMB);
    }
};

void BM_HelpAgainstQtCoreProgram(benchmark::State &state)
{
    const auto environment = environmentWith({});
    Totals tovali, baseline;
    for (auto _ : state) {
        const ProcessCost ours = runProcess({TOVALI_BINARY, "--help"}, environment);
        const ProcessCost theirs = runProcess({TOVALI_QTCORE_BASELINE, "--help"}, environment);
        // One failure ends the benchmark, since a failed run's figures would distort the totals.
        if (!ours.ok || !theirs.ok) {
            state.SkipWithError("a program failed");
            return;
        }
        tovali.add(ours);
        baseline.add(theirs);
    }
    const double runs = double(state.iterations());
    state.counters["tovali_cpu_ms"] = tovali.cpuMs / runs;
    state.counters["qtcore_cpu_ms"] = baseline.cpuMs / runs;
    // Both sides ran equally often, so the ratio of the totals equals the ratio of the means.
    state.counters["cpu_ratio"] = tovali.cpuMs / baseline.cpuMs;
    state.counters["tovali_MB"] = tovali.maxResidentMB;
    state.counters["qtcore_MB"] = baseline.maxResidentMB;
    state.counters["memory_ratio"] = tovali.maxResidentMB / baseline.maxResidentMB;
}
// The time the library reports covers both programs together; the comparison is in the counters.
BENCHMARK(BM_HelpAgainstQtCoreProgram)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_GoAgainstWmctrl(benchmark::State &state)
{
    const X11Session session({"one", "two"});
    if (!session.isReady()) {
        state.SkipWithError(qPrintable("no X session: " + session.error()));
        return;
    }
    const QTemporaryDir home;
    // Both tools get this environment, so wmctrl reaches the same session through DISPLAY. HOME is
    // an empty temporary folder, which keeps the user's own files out of the measurement.
    const auto environment = environmentWith({{"DISPLAY", session.display().toStdString()},
                                              {"HOME", home.path().toStdString()},
                                              {"TOVALI_PLATFORM", "x11"}});
    const std::string wmctrl = "/usr/bin/wmctrl";
    Totals tovali, baseline;
    int number = 1;
    for (auto _ : state) {
        // Each tool switches away from where the other left.
        number = number == 1 ? 2 : 1;
        const ProcessCost ours = runProcess({TOVALI_BINARY, "--go", std::to_string(number)}, environment);
        const ProcessCost theirs = runProcess({wmctrl, "-s", std::to_string(2 - number)}, environment);
        if (!ours.ok || !theirs.ok) {
            state.SkipWithError("a switch failed");
            return;
        }
        tovali.add(ours);
        baseline.add(theirs);
    }
    const double runs = double(state.iterations());
    state.counters["tovali_ms"] = tovali.wallMs / runs;
    state.counters["wmctrl_ms"] = baseline.wallMs / runs;
    state.counters["ratio"] = tovali.wallMs / baseline.wallMs;
}
BENCHMARK(BM_GoAgainstWmctrl)->Unit(benchmark::kMillisecond)->Iterations(40);

// A user's own desktop entries: none, or that many apps more, installed an hour ago.
QString entriesHome(const QTemporaryDir &folder, const QString &name, int count)
{
    const QString home = folder.filePath(name);
    QDir().mkpath(home + "/.local/share/applications");
    const QDateTime installed = QDateTime::currentDateTime().addSecs(-3600);
    for (int n = 0; n < count; ++n) {
        const QString path = home + QStringLiteral("/.local/share/applications/bench-app-%1.desktop").arg(n);
        // Both %1 markers take the number, while %f has no digit and stays as it is: entry 7 is
        // named "Bench App 7" and has the class BenchApp7.
        CommandRun::writeFile(path, QStringLiteral("[Desktop Entry]\nType=Application\nName=Bench App %1\n"
                                                   "Exec=/bin/true %f\nStartupWMClass=BenchApp%1\n")
                                        .arg(n)
                                        .toUtf8());
        QFile file(path);
        // setFileTime needs an open file, and ReadWrite opens it without emptying it.
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(installed, QFileDevice::FileModificationTime);
    }
    // Desktop 1 holds a clock, which the first restore opens and later ones find in place.
    CommandRun::writeFile(home + "/layout.json",
                          R"({"desktops": [{"name": "One", "items": [{"kind": "app", "appBundleID": "xclock"}]}]})");
    return home;
}

void BM_DumpAndRestoreWith400MoreEntries(benchmark::State &state)
{
    const X11Session session({"one", "two"});
    if (!session.isReady()) {
        state.SkipWithError(qPrintable("no X session: " + session.error()));
        return;
    }
    const QTemporaryDir folder;
    // XDG_DATA_HOME is set along with HOME, as an inherited value would otherwise take precedence
    // over the folder with the entries.
    const auto environmentOf = [&](const QString &home) {
        return environmentWith({{"DISPLAY", session.display().toStdString()},
                                {"HOME", home.toStdString()},
                                {"XDG_DATA_HOME", (home + "/.local/share").toStdString()},
                                {"TOVALI_PLATFORM", "x11"}});
    };
    // The two homes differ only in the number of entries. Both use the one X session, so they
    // share its windows as well.
    const QString plainHome = entriesHome(folder, "plain", 0);
    const QString fullHome = entriesHome(folder, "full", 400);
    const auto plain = environmentOf(plainHome);
    const auto full = environmentOf(fullHome);
    // Anything other than "--dump" runs as a restore of desktop 1.
    const auto run = [](const char *command, const std::string &layout, const std::vector<std::string> &environment) {
        if (qstrcmp(command, "--dump") == 0)
            return runProcess({TOVALI_BINARY, "--dump", "--layout", layout}, environment);
        return runProcess({TOVALI_BINARY, "--restore", "1", "--layout", layout}, environment);
    };
    const std::string plainLayout = (plainHome + "/layout.json").toStdString();
    const std::string fullLayout = (fullHome + "/layout.json").toStdString();
    // The first runs open the clock and leave the entries in each user's cache, as any run does.
    if (!run("--restore", plainLayout, plain).ok || !run("--dump", fullLayout, full).ok) {
        state.SkipWithError("the first runs failed");
        return;
    }
    // Deletes the cached entries of the full home just before the dump, outside the measured time,
    // since runProcess starts its own timer.
    const auto runCold = [&] {
        QFile::remove(fullHome + "/.cache/tovali/desktop-entries");
        return run("--dump", fullLayout, full);
    };
    Totals dumpPlain, dumpFull, restorePlain, restoreFull, dumpCold;
    for (auto _ : state) {
        // A braced list is evaluated from left to right, so the commands run in this order, and
        // the cold dump comes last, after both cached commands of the full home.
        const ProcessCost costs[] = {run("--dump", plainLayout, plain), run("--dump", fullLayout, full),
                                     run("--restore", plainLayout, plain), run("--restore", fullLayout, full),
                                     runCold()};
        for (const ProcessCost &cost : costs) {
            if (!cost.ok) {
                state.SkipWithError("a command failed");
                return;
            }
        }
        dumpPlain.add(costs[0]);
        dumpFull.add(costs[1]);
        restorePlain.add(costs[2]);
        restoreFull.add(costs[3]);
        dumpCold.add(costs[4]);
    }
    const double runs = double(state.iterations());
    state.counters["dump_ms"] = dumpPlain.wallMs / runs;
    state.counters["dump_400_ms"] = dumpFull.wallMs / runs;
    // For example, 150 ms in all for the plain dumps and 180 ms for the full ones give 10 ms and
    // 12 ms over 15 runs, and a ratio of 1.2.
    state.counters["dump_ratio"] = dumpFull.wallMs / dumpPlain.wallMs;
    // Without the cache: the first run after entries change.
    state.counters["dump_400_uncached_ms"] = dumpCold.wallMs / runs;
    state.counters["restore_ms"] = restorePlain.wallMs / runs;
    state.counters["restore_400_ms"] = restoreFull.wallMs / runs;
    state.counters["restore_ratio"] = restoreFull.wallMs / restorePlain.wallMs;
}
// Each iteration starts five processes, so 15 iterations make 75 measured runs.
BENCHMARK(BM_DumpAndRestoreWith400MoreEntries)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
