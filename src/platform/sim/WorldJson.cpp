/*
 * Turns the text of a world file into a World and back. Reading runs through WorldParser, which
 * fills one World part by part while a single JsonReader gathers errors, and the world is handed
 * out only if the reader is still ok at the end. The order of the parts matters: displays settle
 * the active space, the active space is the default space of windows, and applications lend their
 * name and policy to processes. Writing builds one JSON object with helpers for the larger parts,
 * and holds the clock and the start times of processes within the reader's limits.
 */
#include "platform/sim/WorldJson.h"

#include "platform/sim/JsonReader.h"
#include "platform/sim/WorldRules.h"

#include <QJsonDocument>

#include <algorithm>

namespace sim {

namespace {

// The top-level keys, shared by the parser and writeWorld so that both sides spell them alike.
// Some also begin the paths given to the reader for its error messages.
const QString kClock = QStringLiteral("clock");
const QString kNow = QStringLiteral("now");
const QString kTrusted = QStringLiteral("accessibilityTrusted");
const QString kDockRunning = QStringLiteral("dockRunning");
const QString kSwitchMs = QStringLiteral("switchMs");
const QString kDisplays = QStringLiteral("displays");
const QString kActiveSpace = QStringLiteral("activeSpace");
const QString kApps = QStringLiteral("apps");
const QString kProcesses = QStringLiteral("processes");
const QString kWindows = QStringLiteral("windows");
const QString kPreferences = QStringLiteral("preferences");
const QString kMissionControl = QStringLiteral("missionControl");
const QString kCommands = QStringLiteral("commands");
const QString kShellMissing = QStringLiteral("shellMissing");
const QString kRawDisplaySpaces = QStringLiteral("rawDisplaySpaces");
const QString kJournal = QStringLiteral("journal");
const QString kProgram = QStringLiteral("program");

// One choice among fixed words.
template <typename T>
void choice(JsonReader &reader, const QJsonObject &object, const QString &key, const QString &path,
            const QList<std::pair<QString, T>> &words, T &out)
{
    // An absent key leaves out as the caller set it, so the caller's default stands. A null in the
    // file is not absent: it matches no word and fails below.
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return;
    QStringList quoted;
    for (const auto &[word, meaning] : words) {
        // toString() gives an empty string for a number or a null, so the type is checked as well
        // and only a real JSON string can match.
        if (value.toString() == word && value.isString()) {
            out = meaning;
            return;
        }
        quoted.append(u'"' + word + u'"');
    }
    // Reached only when no word matched. For a title bar the expected text reads "normal" or
    // "toolbar" or "controls", quotes included.
    reader.fail(JsonReader::join(path, key), quoted.join(QStringLiteral(" or ")), value);
}

// Each word stands for itself: App and Process keep the policy as text, and the table lets
// choice() refuse other words.
const QList<std::pair<QString, QString>> policies = {
    {QStringLiteral("regular"), QStringLiteral("regular")},
    {QStringLiteral("accessory"), QStringLiteral("accessory")},
    {QStringLiteral("prohibited"), QStringLiteral("prohibited")}};

// Used in both directions, by choice() when reading and by titleBarWord() when writing. A new
// TitleBar value needs a row here, or it would be written as an empty string, which the reader
// then refuses.
const QList<std::pair<QString, TitleBar>> titleBars = {
    {QStringLiteral("normal"), TitleBar::normal},
    {QStringLiteral("toolbar"), TitleBar::toolbar},
    {QStringLiteral("controls"), TitleBar::controls}};

QString titleBarWord(TitleBar titleBar)
{
    for (const auto &[word, meaning] : titleBars)
        if (meaning == titleBar)
            return word;
    return {};
}

// Good for one parse: the reader and the world start fresh with the object, and parse() moves the
// world out at its end.
class WorldParser {
public:
    WorldReading parse(const QJsonObject &root);

private:
    void readDisplays(const QJsonObject &root);
    void readApps(const QJsonObject &root);
    void readProcesses(const QJsonObject &root);
    void readWindows(const QJsonObject &root);
    void readRest(const QJsonObject &root);
    void readProgram(const QJsonObject &root);

    // Each loop over entries asks this reader for ok() before going on, so a failure ends the loop
    // at its next test.
    JsonReader r;
    // Besides being the result, this is where later parts look up what earlier ones read, such as
    // the applications for processes.
    World w;
};

WorldReading WorldParser::parse(const QJsonObject &root)
{
    // The default has to be one of the two words, since it is compared with "real" below even when
    // the key is absent.
    QString clock = QStringLiteral("virtual");
    choice<QString>(r, root, kClock, {},
                    {{QStringLiteral("virtual"), QStringLiteral("virtual")},
                     {QStringLiteral("real"), QStringLiteral("real")}},
                    clock);
    w.realClock = clock == QStringLiteral("real");
    r.integer(root, kNow, {}, w.now, timeLimitMs);
    r.flag(root, kTrusted, {}, w.accessibilityTrusted);
    r.flag(root, kDockRunning, {}, w.dockRunning);
    r.integer(root, kSwitchMs, {}, w.switchMs, delayLimitMs);
    readDisplays(root);
    // The fallback needs the displays and must be set before the key is read. Without a displays
    // key it is 1, the space of the default display; with an empty list it is 0.
    w.activeSpace = w.displays.isEmpty() ? 0 : w.displays.first().current;
    r.count(root, kActiveSpace, {}, w.activeSpace);
    readApps(root);
    readProcesses(root);
    readWindows(root);
    readRest(root);
    readProgram(root);
    // The parts above do not stop parse() when they fail, so the world may be half filled here. It
    // is dropped and only the error goes back.
    if (!r.ok())
        return {std::nullopt, r.error()};
    return {std::move(w), {}};
}

void WorldParser::readDisplays(const QJsonObject &root)
{
    // An absent key and an empty list differ: without the key the world gets one display with
    // space 1, while an empty list gives a world without displays.
    if (!root.contains(kDisplays)) {
        w.displays = {Display{QStringLiteral("Main"), QRectF(0, 0, 1440, 900), {Space{1, 0, {}}}, 1}};
        return;
    }
    const QJsonArray list = r.list(root, kDisplays, {});
    for (qsizetype i = 0; i < list.size() && r.ok(); ++i) {
        const QString path = JsonReader::at(kDisplays, i);
        const QJsonObject object = r.entry(list, i, kDisplays);
        Display display;
        // Names follow the position in the list: the first entry is "Main", the second "Display
        // 2".
        display.id = i == 0 ? QStringLiteral("Main") : QStringLiteral("Display %1").arg(i + 1);
        r.text(object, QStringLiteral("id"), path, display.id);
        // By default a display stands directly to the right of the one before it. If the first
        // spans x 0 to 1440, the second starts at 1440; if the first has a frame of its own, its
        // right edge counts instead.
        const qreal left = w.displays.isEmpty() ? 0 : w.displays.last().frame.right();
        display.frame = QRectF(left, 0, 1440, 900);
        r.rect(object, QStringLiteral("frame"), path, display.frame);
        const QString spacesPath = JsonReader::join(path, QStringLiteral("spaces"));
        const QJsonArray spaces = r.list(object, QStringLiteral("spaces"), path);
        for (qsizetype s = 0; s < spaces.size() && r.ok(); ++s) {
            const QJsonObject spaceObject = r.entry(spaces, s, spacesPath);
            const QString spacePath = JsonReader::at(spacesPath, s);
            // This display joins w.displays only after its spaces are read, so a copy with it
            // added lets nextSpaceID() see the spaces it has so far.
            QList<Display> seen = w.displays;
            seen.append(display);
            Space space{nextSpaceID(seen), 0, {}};
            r.count(spaceObject, QStringLiteral("id"), spacePath, space.id);
            r.integer(spaceObject, QStringLiteral("type"), spacePath, space.type);
            r.text(spaceObject, QStringLiteral("uuid"), spacePath, space.uuid);
            display.spaces.append(space);
        }
        // Only a missing key brings the one regular desktop. An empty list stays empty, and the
        // current space then defaults to 0.
        if (!object.contains(QStringLiteral("spaces"))) {
            QList<Display> seen = w.displays;
            display.spaces = {Space{nextSpaceID(seen), 0, {}}};
        }
        // Has to follow the spaces, as the first one's id is the default. The key itself is read
        // afterwards and can name another.
        display.current = display.spaces.isEmpty() ? 0 : display.spaces.first().id;
        r.count(object, QStringLiteral("current"), path, display.current);
        w.displays.append(display);
    }
}

void WorldParser::readApps(const QJsonObject &root)
{
    const QJsonArray list = r.list(root, kApps, {});
    for (qsizetype i = 0; i < list.size() && r.ok(); ++i) {
        const QString path = JsonReader::at(kApps, i);
        const QJsonObject object = r.entry(list, i, kApps);
        App app;
        r.text(object, QStringLiteral("bundleID"), path, app.bundleID);
        r.text(object, QStringLiteral("name"), path, app.name);
        // The default path is made from the name, so the name must be read before this and the
        // path after it.
        app.path = defaultAppPath(app.name);
        r.text(object, QStringLiteral("path"), path, app.path);
        r.textList(object, QStringLiteral("opens"), path, app.opens);
        r.integer(object, QStringLiteral("launchMs"), path, app.launchMs, delayLimitMs);
        r.integer(object, QStringLiteral("windowMs"), path, app.windowMs, delayLimitMs);
        choice(r, object, QStringLiteral("policy"), path, policies, app.policy);
        // Set once the name is known, so an application without this key titles its new windows
        // with its own name.
        app.newWindowTitle = app.name;
        r.text(object, QStringLiteral("newWindowTitle"), path, app.newWindowTitle);
        r.text(object, QStringLiteral("documentTitle"), path, app.documentTitle);
        r.flag(object, QStringLiteral("showsDocument"), path, app.showsDocument);
        // This key takes a word or a number, which choice() cannot do. toInt() gives 0 for a
        // number that is not a whole int, so 2.5 is compared with 0, differs and is refused, while
        // -25204 equals itself and becomes the error code. An absent key and "currentSpace" both
        // leave the default kind in place.
        const QJsonValue axWindows = object.value(QStringLiteral("axWindows"));
        if (axWindows.isString() && axWindows.toString() == QStringLiteral("all"))
            app.axWindows.kind = AXWindowsMode::Kind::all;
        else if (axWindows.isDouble() && axWindows.toDouble() == double(axWindows.toInt()))
            app.axWindows = {AXWindowsMode::Kind::error, axWindows.toInt()};
        else if (!axWindows.isUndefined() &&
                 !(axWindows.isString() && axWindows.toString() == QStringLiteral("currentSpace")))
            r.fail(JsonReader::join(path, QStringLiteral("axWindows")),
                   QStringLiteral("\"currentSpace\", \"all\" or an error code"), axWindows);
        r.flag(object, QStringLiteral("opensWindows"), path, app.opensWindows);
        w.apps.append(app);
    }
}

void WorldParser::readProcesses(const QJsonObject &root)
{
    const QJsonArray list = r.list(root, kProcesses, {});
    for (qsizetype i = 0; i < list.size() && r.ok(); ++i) {
        const QString path = JsonReader::at(kProcesses, i);
        const QJsonObject object = r.entry(list, i, kProcesses);
        Process process;
        r.count(object, QStringLiteral("pid"), path, process.pid);
        r.text(object, QStringLiteral("bundleID"), path, process.bundleID);
        // A process without a bundleID, or with one for which no application is found, keeps an
        // absent name and the policy "regular" as its defaults.
        const App *app = process.bundleID ? findApp(w, *process.bundleID) : nullptr;
        if (app) {
            // Copied before the process's own name and policy are read, so that those win. In the
            // other order the application would overwrite what the entry says.
            process.name = app->name;
            process.policy = app->policy;
        }
        r.text(object, QStringLiteral("name"), path, process.name);
        choice(r, object, QStringLiteral("policy"), path, policies, process.policy);
        r.integer(object, QStringLiteral("started"), path, process.started, timeLimitMs);
        w.processes.append(process);
    }
}

void WorldParser::readWindows(const QJsonObject &root)
{
    const QJsonArray list = r.list(root, kWindows, {});
    // Positions of the windows that gave no id or no axElement. They also serve as positions in
    // w.windows, because each pass of the loop appends exactly one window.
    QList<qsizetype> withoutID, withoutElement;
    // Moves on only for windows without bounds. If the first and third of three windows lack them,
    // they get steps 0 and 1.
    qsizetype cascade = 0;
    // A world without displays still needs an area to place windows in, so the size of the default
    // display is used.
    const QRectF primary = w.displays.isEmpty() ? QRectF(0, 0, 1440, 900) : w.displays.first().frame;
    for (qsizetype i = 0; i < list.size() && r.ok(); ++i) {
        const QString path = JsonReader::at(kWindows, i);
        const QJsonObject object = r.entry(list, i, kWindows);
        Window window;
        r.count(object, QStringLiteral("id"), path, window.id);
        r.count(object, QStringLiteral("pid"), path, window.pid);
        r.text(object, QStringLiteral("title"), path, window.title);
        r.text(object, QStringLiteral("name"), path, window.name);
        r.text(object, QStringLiteral("document"), path, window.document);
        if (object.contains(QStringLiteral("bounds")))
            r.rect(object, QStringLiteral("bounds"), path, window.bounds);
        else
            window.bounds = cascadedBounds(primary, cascade++);
        // A window is on the active space unless the file says otherwise, which is why parse()
        // settles the active space before it reads windows.
        window.spaces = {w.activeSpace};
        // A given list replaces the default entirely, so an empty one puts the window on no space
        // at all.
        if (object.contains(QStringLiteral("spaces"))) {
            const QString spacesPath = JsonReader::join(path, QStringLiteral("spaces"));
            const QJsonArray spaces = r.list(object, QStringLiteral("spaces"), path);
            window.spaces.clear();
            for (qsizetype s = 0; s < spaces.size() && r.ok(); ++s)
                if (auto id = r.countValue(spaces.at(s), JsonReader::at(spacesPath, s)))
                    window.spaces.append(*id);
        }
        r.integer(object, QStringLiteral("layer"), path, window.layer);
        // Null has its own meaning here: it clears the subrole, whereas an absent key keeps
        // "AXStandardWindow". value() gives undefined, not null, for an absent key, so the two can
        // be told apart.
        const QJsonValue subrole = object.value(QStringLiteral("subrole"));
        if (subrole.isNull())
            window.subrole.reset();
        else
            r.text(object, QStringLiteral("subrole"), path, window.subrole);
        r.flag(object, QStringLiteral("ax"), path, window.ax);
        r.count(object, QStringLiteral("axElement"), path, window.axElement);
        choice(r, object, QStringLiteral("titleBar"), path, titleBars, window.titleBar);
        r.flag(object, QStringLiteral("followsDrag"), path, window.followsDrag);
        r.flag(object, QStringLiteral("own"), path, window.own);
        // What counts is whether the key is there, not the value that was read.
        if (!object.contains(QStringLiteral("id")))
            withoutID.append(i);
        if (!object.contains(QStringLiteral("axElement")))
            withoutElement.append(i);
        w.windows.append(window);
    }
    // Defaults that must not collide with values given elsewhere in the file.
    quint32 nextID = nextWindowID(w.windows);
    // Numbers are given out in file order: if nextWindowID() returned 8, two windows without an id
    // become 8 and 9. This waits for the end of the loop because a later window may name an id
    // that an earlier one would have been given.
    for (qsizetype i : withoutID)
        w.windows[i].id = nextID++;
    // Built only when all windows are in, with the elements the file gives. Each missing one is
    // then asked for with the pid of its window.
    FreeAXElements freeElements(w.windows);
    for (qsizetype i : withoutElement)
        w.windows[i].axElement = freeElements.take(w.windows[i].pid);
}

void WorldParser::readRest(const QJsonObject &root)
{
    const QJsonObject preferences = r.object(root, kPreferences, {});
    for (auto it = preferences.begin(); it != preferences.end() && r.ok(); ++it) {
        // The failure ends the loop at its next test. The insert that still follows goes into a
        // world that parse() drops.
        if (!it.value().isObject())
            r.fail(JsonReader::join(kPreferences, it.key()), QStringLiteral("an object"), it.value());
        w.preferences.insert(it.key(), jsonToVariant(it.value()));
    }

    const QJsonObject mc = r.object(root, kMissionControl, {});
    r.integer(mc, QStringLiteral("openMs"), kMissionControl, w.missionControl.openMs, delayLimitMs);
    r.integer(mc, QStringLiteral("closeMs"), kMissionControl, w.missionControl.closeMs, delayLimitMs);
    // A word in the file but a bool in memory, with "collapsed" as true. writeWorld() turns it
    // back, so both places must change together.
    choice<bool>(r, mc, QStringLiteral("bar"), kMissionControl,
                 {{QStringLiteral("expanded"), false}, {QStringLiteral("collapsed"), true}},
                 w.missionControl.collapsedBar);
    r.flag(mc, QStringLiteral("addButton"), kMissionControl, w.missionControl.addButton);
    r.flag(mc, QStringLiteral("dragMoves"), kMissionControl, w.missionControl.dragMoves);
    // Stands among the Mission Control settings in the file, but is a field of World itself, as it
    // is state and not a setting.
    r.flag(mc, QStringLiteral("shown"), kMissionControl, w.missionControlShown);

    const QJsonArray commands = r.list(root, kCommands, {});
    for (qsizetype i = 0; i < commands.size() && r.ok(); ++i) {
        const QString path = JsonReader::at(kCommands, i);
        const QJsonObject object = r.entry(commands, i, kCommands);
        CommandRule rule;
        r.text(object, QStringLiteral("contains"), path, rule.contains);
        r.text(object, QStringLiteral("bundleID"), path, rule.bundleID);
        r.text(object, QStringLiteral("title"), path, rule.title);
        w.commands.append(rule);
    }

    r.flag(root, kShellMissing, {}, w.shellMissing);
    // Presence alone decides, and the value may have any JSON shape. Even a null makes the
    // optional present, so it is not the same as leaving the key out.
    if (root.contains(kRawDisplaySpaces))
        w.rawDisplaySpaces = jsonToVariant(root.value(kRawDisplaySpaces));
    r.textList(root, kJournal, {}, w.journal);
}

// A run may carry time past what the reader takes; it is written back at the limit.
qint64 boundedTime(qint64 ms)
{
    // Both ends are held: a time 5 ms past the limit becomes the limit, and one within the limits
    // is unchanged. The clock and process start times pass through here; delays do not.
    return std::clamp(ms, -timeLimitMs, timeLimitMs);
}

void WorldParser::readProgram(const QJsonObject &root)
{
    // Program's own initial values are the defaults. The three optional texts start absent, which
    // means no simulated failure and no package.
    const QJsonObject program = r.object(root, kProgram, {});
    r.text(program, QStringLiteral("path"), kProgram, w.program.path);
    r.flag(program, QStringLiteral("loginItem"), kProgram, w.program.loginItem);
    r.text(program, QStringLiteral("loginItemError"), kProgram, w.program.loginItemError);
    r.text(program, QStringLiteral("copyError"), kProgram, w.program.copyError);
    r.text(program, QStringLiteral("package"), kProgram, w.program.package);
}

QJsonObject programJson(const Program &program)
{
    QJsonObject object{{QStringLiteral("path"), program.path},
                       {QStringLiteral("loginItem"), program.loginItem}};
    // Tests presence, not content: an error with an empty description is still written, as its
    // presence alone makes the operation fail. An absent one gets no key, so it stays absent when
    // read.
    if (program.loginItemError)
        object.insert(QStringLiteral("loginItemError"), *program.loginItemError);
    if (program.copyError)
        object.insert(QStringLiteral("copyError"), *program.copyError);
    if (program.package)
        object.insert(QStringLiteral("package"), *program.package);
    return object;
}

QJsonArray rectJson(const QRectF &rect)
{
    // Position and size, not two opposite corners.
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QJsonArray displaysJson(const QList<Display> &displays)
{
    QJsonArray list;
    for (const Display &display : displays) {
        QJsonArray spaces;
        // QJsonValue takes signed 64-bit integers but has no constructor for quint64, so space ids
        // are cast here and in the other helpers.
        for (const Space &space : display.spaces)
            spaces.append(QJsonObject{{QStringLiteral("id"), qint64(space.id)},
                                      {QStringLiteral("type"), space.type},
                                      {QStringLiteral("uuid"), space.uuid}});
        // The current space is written even when it is the first one. Without it the reader would
        // fall back to the first space and lose a switch made during a run.
        list.append(QJsonObject{{QStringLiteral("id"), display.id},
                                {QStringLiteral("frame"), rectJson(display.frame)},
                                {QStringLiteral("spaces"), spaces},
                                {QStringLiteral("current"), qint64(display.current)}});
    }
    return list;
}

QJsonArray appsJson(const QList<App> &apps)
{
    QJsonArray list;
    for (const App &app : apps) {
        QJsonObject object{{QStringLiteral("bundleID"), app.bundleID},
                           {QStringLiteral("name"), app.name},
                           {QStringLiteral("path"), app.path},
                           {QStringLiteral("opens"), QJsonArray::fromStringList(app.opens)},
                           {QStringLiteral("launchMs"), app.launchMs},
                           {QStringLiteral("windowMs"), app.windowMs},
                           {QStringLiteral("policy"), app.policy},
                           {QStringLiteral("newWindowTitle"), app.newWindowTitle},
                           {QStringLiteral("showsDocument"), app.showsDocument},
                           {QStringLiteral("opensWindows"), app.opensWindows}};
        // Left out when absent, because absence selects the default that depends on what is
        // opened, and an empty title is a different value.
        if (app.documentTitle)
            object.insert(QStringLiteral("documentTitle"), *app.documentTitle);
        // The counterpart of the axWindows branches in readApps(): two kinds go out as words and
        // an error as its bare number. A new kind needs a case here and a branch there; without
        // the case no key is written and it reads back as currentSpace.
        switch (app.axWindows.kind) {
        case AXWindowsMode::Kind::currentSpace:
            object.insert(QStringLiteral("axWindows"), QStringLiteral("currentSpace"));
            break;
        case AXWindowsMode::Kind::all:
            object.insert(QStringLiteral("axWindows"), QStringLiteral("all"));
            break;
        case AXWindowsMode::Kind::error:
            object.insert(QStringLiteral("axWindows"), app.axWindows.errorCode);
            break;
        }
        list.append(object);
    }
    return list;
}

QJsonArray processesJson(const QList<Process> &processes)
{
    QJsonArray list;
    for (const Process &process : processes) {
        // The policy is written for each process, so on the next reading it wins over the policy
        // of the application.
        QJsonObject object{{QStringLiteral("pid"), process.pid},
                           {QStringLiteral("policy"), process.policy},
                           {QStringLiteral("started"), boundedTime(process.started)}};
        if (process.bundleID)
            object.insert(QStringLiteral("bundleID"), *process.bundleID);
        if (process.name)
            object.insert(QStringLiteral("name"), *process.name);
        list.append(object);
    }
    return list;
}

QJsonArray windowsJson(const QList<Window> &windows)
{
    QJsonArray list;
    // The array keeps the order of the list, which is the stacking order from front to back.
    for (const Window &window : windows) {
        QJsonArray spaces;
        // An empty list is written as well. If the key were left out, a window on no space would
        // come back on the active one.
        for (quint64 space : window.spaces)
            spaces.append(qint64(space));
        // An absent subrole goes out as null, since the reader takes a missing key for
        // "AXStandardWindow". Writing id and axElement keeps the reader from giving out new ones.
        QJsonObject object{{QStringLiteral("id"), qint64(window.id)},
                           {QStringLiteral("pid"), window.pid},
                           {QStringLiteral("title"), window.title},
                           {QStringLiteral("bounds"), rectJson(window.bounds)},
                           {QStringLiteral("spaces"), spaces},
                           {QStringLiteral("layer"), window.layer},
                           {QStringLiteral("subrole"),
                            window.subrole ? QJsonValue(*window.subrole) : QJsonValue()},
                           {QStringLiteral("ax"), window.ax},
                           {QStringLiteral("axElement"), qint64(window.axElement)},
                           {QStringLiteral("titleBar"), titleBarWord(window.titleBar)},
                           {QStringLiteral("followsDrag"), window.followsDrag},
                           {QStringLiteral("own"), window.own}};
        // Unlike the subrole, the name and the document are absent by default, so leaving out the
        // key is enough.
        if (window.name)
            object.insert(QStringLiteral("name"), *window.name);
        if (window.document)
            object.insert(QStringLiteral("document"), *window.document);
        list.append(object);
    }
    return list;
}

QJsonArray commandsJson(const QList<CommandRule> &rules)
{
    QJsonArray list;
    for (const CommandRule &rule : rules)
        list.append(QJsonObject{{QStringLiteral("contains"), rule.contains},
                                {QStringLiteral("bundleID"), rule.bundleID},
                                {QStringLiteral("title"), rule.title}});
    return list;
}

} // namespace

WorldReading readWorld(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("not a JSON object (%1 at character %2)")
                                  .arg(parseError.errorString())
                                  .arg(parseError.offset)};
    // Well-formed JSON can also be an array at the top, which parses without an error and is
    // refused here.
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("not a JSON object")};
    // A new parser for each text, so no error or value is carried over from another reading.
    return WorldParser().parse(document.object());
}

QByteArray writeWorld(const World &world)
{
    const MissionControlSettings &mc = world.missionControl;
    // QJsonObject keeps its keys sorted, so the order of the entries here does not show in the
    // text, and a new key can be added at any place.
    QJsonObject root{
        {kClock, world.realClock ? QStringLiteral("real") : QStringLiteral("virtual")},
        {kNow, boundedTime(world.now)},
        {kTrusted, world.accessibilityTrusted},
        {kDockRunning, world.dockRunning},
        {kSwitchMs, world.switchMs},
        {kDisplays, displaysJson(world.displays)},
        {kActiveSpace, qint64(world.activeSpace)},
        {kApps, appsJson(world.apps)},
        {kProcesses, processesJson(world.processes)},
        {kWindows, windowsJson(world.windows)},
        {kPreferences, QJsonObject::fromVariantMap(world.preferences)},
        {kMissionControl,
         QJsonObject{{QStringLiteral("openMs"), mc.openMs},
                     {QStringLiteral("closeMs"), mc.closeMs},
                     {QStringLiteral("bar"), mc.collapsedBar ? QStringLiteral("collapsed")
                                                             : QStringLiteral("expanded")},
                     {QStringLiteral("addButton"), mc.addButton},
                     {QStringLiteral("dragMoves"), mc.dragMoves},
                     {QStringLiteral("shown"), world.missionControlShown}}},
        {kCommands, commandsJson(world.commands)},
        {kShellMissing, world.shellMissing},
        {kProgram, programJson(world.program)},
        {kJournal, QJsonArray::fromStringList(world.journal)}};
    // Written only when present, since the reader would take even a null for a description to hand
    // out.
    if (world.rawDisplaySpaces)
        root.insert(kRawDisplaySpaces, QJsonValue::fromVariant(*world.rawDisplaySpaces));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace sim
