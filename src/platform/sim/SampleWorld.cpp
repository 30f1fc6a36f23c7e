// The world a new user meets: a few desktops with everyday apps and windows, documents and
// folders that exist on any Debian machine, and apps that are installed but not running.
#include "platform/sim/SimulatedMac.h"

#include "platform/sim/WorldJson.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Describes an installed app. opens mixes three kinds of entry: file endings such as ".txt", URL
// schemes such as "https:", and the word "folder".
QJsonObject app(const QString &bundleID, const QString &name, const QString &path,
                const QStringList &opens, const QJsonObject &extra = {})
{
    QJsonObject object{{QStringLiteral("bundleID"), bundleID},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("opens"), QJsonArray::fromStringList(opens)}};
    // Extra fields go in last, so one with the same key as a basic field would replace it.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// The bounds must hold four numbers, x, y, width and height, as they are read by index. The window
// belongs to a single space, still written as a list, and pid has to be one from the process list.
QJsonObject window(int id, int pid, const QString &title, const QString &document,
                   const QList<int> &bounds, int space)
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("pid"), pid},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("bounds"), QJsonArray{bounds[0], bounds[1], bounds[2], bounds[3]}},
                       {QStringLiteral("spaces"), QJsonArray{space}}};
    // A window without a document gets no key at all rather than an empty text.
    if (!document.isEmpty())
        object.insert(QStringLiteral("document"), document);
    return object;
}

QString fileURL(const QString &path, bool folder = false)
{
    QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    return folder && !url.endsWith(u'/') ? url + u'/' : url;
}

// The bundle ID ties the process to its entry in the app list, and the pid ties windows to the
// process.
QJsonObject process(int pid, const QString &bundleID)
{
    return {{QStringLiteral("pid"), pid}, {QStringLiteral("bundleID"), bundleID}};
}

} // namespace

// Builds the world from the parts below, each referring to the others by id, and returns it as the
// text of a world file. The home folder is looked up at each call, so the result depends on who
// runs it.
QByteArray SimulatedMac::sampleWorld()
{
    const QString home = QDir::homePath();
    // The last part of the path, so /home/user gives "user". A path without one, such as "/", is
    // used whole, so the title is never blank for it.
    const QString homeName = QFileInfo(home).fileName().isEmpty() ? home : QFileInfo(home).fileName();

    // The order in the list is the order of the desktops, not the ids: a step right from space 2
    // leads to the full-screen space 7, and the next one to space 3. An id added here must differ
    // from these four.
    const QJsonArray spaces{
        QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("uuid"), QStringLiteral("8E1C2A52-1F0B-4C1E-9B57-0D3C6E1A7F01")}},
        QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("uuid"), QStringLiteral("8E1C2A52-1F0B-4C1E-9B57-0D3C6E1A7F02")}},
        QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("type"), 4}, {QStringLiteral("uuid"), QStringLiteral("8E1C2A52-1F0B-4C1E-9B57-0D3C6E1A7F07")}},
        QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("uuid"), QStringLiteral("8E1C2A52-1F0B-4C1E-9B57-0D3C6E1A7F03")}}};

    // Preview, Calendar and Calculator have no entry among the processes, which makes them the
    // ones not running. Finder's new windows carry the same title as its home folder window below.
    // An app without file types still passes an empty list, so the "opens" key is present for all
    // of them.
    const QJsonArray apps{
        app(QStringLiteral("com.apple.finder"), QStringLiteral("Finder"),
            QStringLiteral("/System/Library/CoreServices/Finder.app"), {QStringLiteral("folder")},
            {{QStringLiteral("newWindowTitle"), homeName}}),
        app(QStringLiteral("com.apple.Terminal"), QStringLiteral("Terminal"),
            QStringLiteral("/System/Applications/Utilities/Terminal.app"),
            {QStringLiteral(".sh"), QStringLiteral(".command")},
            {{QStringLiteral("newWindowTitle"), QStringLiteral("~ \u2014 zsh")},
             {QStringLiteral("documentTitle"), QStringLiteral("{name} \u2014 zsh")}}),
        app(QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"),
            QStringLiteral("/Applications/Safari.app"),
            {QStringLiteral("https:"), QStringLiteral("http:"), QStringLiteral(".html")},
            {{QStringLiteral("newWindowTitle"), QStringLiteral("Start Page")}}),
        app(QStringLiteral("com.apple.TextEdit"), QStringLiteral("TextEdit"),
            QStringLiteral("/System/Applications/TextEdit.app"),
            {QStringLiteral(".txt"), QStringLiteral(".md"), QStringLiteral(".rtf"),
             QStringLiteral(".conf")},
            {{QStringLiteral("newWindowTitle"), QStringLiteral("Untitled")}}),
        app(QStringLiteral("com.apple.Notes"), QStringLiteral("Notes"),
            QStringLiteral("/System/Applications/Notes.app"), {}),
        app(QStringLiteral("com.apple.Music"), QStringLiteral("Music"),
            QStringLiteral("/System/Applications/Music.app"), {}),
        app(QStringLiteral("com.apple.Preview"), QStringLiteral("Preview"),
            QStringLiteral("/System/Applications/Preview.app"),
            {QStringLiteral(".pdf"), QStringLiteral(".png"), QStringLiteral(".jpg")}),
        app(QStringLiteral("com.apple.iCal"), QStringLiteral("Calendar"),
            QStringLiteral("/System/Applications/Calendar.app"), {}),
        app(QStringLiteral("com.apple.calculator"), QStringLiteral("Calculator"),
            QStringLiteral("/System/Applications/Calculator.app"), {})};

    // These pids are repeated in the windows below, so changing one means changing it there too.
    // One process may own windows on several desktops: 301, 503 and 504 each have two.
    const QJsonArray processes{process(301, QStringLiteral("com.apple.finder")),
                               process(502, QStringLiteral("com.apple.Terminal")),
                               process(503, QStringLiteral("com.apple.Safari")),
                               process(504, QStringLiteral("com.apple.TextEdit")),
                               process(505, QStringLiteral("com.apple.Notes")),
                               process(506, QStringLiteral("com.apple.Music"))};

    // The last argument is the space id and the one before it the bounds. Browser, music and notes
    // windows pass an empty document and so have no "document" key. Window 107 covers the
    // display's whole 1440 by 900 frame, as it fills a space of its own; the others lie within
    // that frame, and those sharing a desktop overlap.
    const QJsonArray windows{
        // Desktop 1: a shell and the file manager in the home folder, and the browser.
        window(101, 502, QStringLiteral("~ \u2014 zsh"), fileURL(home, true), {80, 70, 820, 520}, 1),
        window(102, 301, homeName, fileURL(home, true), {560, 180, 800, 500}, 1),
        window(103, 503, QStringLiteral("www.debian.org"), {}, {200, 120, 1100, 700}, 1),
        // Desktop 2: reading about the system.
        window(104, 504, QStringLiteral("os-release"), fileURL(QStringLiteral("/etc/os-release")),
               {100, 90, 700, 560}, 2),
        window(105, 301, QStringLiteral("doc"), fileURL(QStringLiteral("/usr/share/doc"), true),
               {640, 140, 760, 520}, 2),
        window(106, 503, QStringLiteral("wiki.debian.org"), {}, {260, 60, 1000, 740}, 2),
        // The full-screen space.
        window(107, 506, QStringLiteral("Music"), {}, {0, 0, 1440, 900}, 7),
        // Desktop 3: notes and a licence text.
        window(108, 505, QStringLiteral("Notes"), {}, {120, 100, 900, 600}, 3),
        window(109, 504, QStringLiteral("GPL-3"),
               fileURL(QStringLiteral("/usr/share/common-licenses/GPL-3")), {700, 160, 660, 620}, 3)};

    // The display's current space and activeSpace name the same space and must be changed
    // together. The value has to be an id from the space list, because stepping to a neighbour
    // starts by finding the active space there. The display's frame is the area the window bounds
    // above were chosen to fit.
    const QJsonObject world{
        {QStringLiteral("displays"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("Main")},
                                {QStringLiteral("frame"), QJsonArray{0, 0, 1440, 900}},
                                {QStringLiteral("spaces"), spaces},
                                {QStringLiteral("current"), 1}}}},
        {QStringLiteral("activeSpace"), 1},
        {QStringLiteral("apps"), apps},
        {QStringLiteral("processes"), processes},
        {QStringLiteral("windows"), windows},
        {QStringLiteral("preferences"),
         QJsonObject{{QStringLiteral("com.apple.dock"),
                      QJsonObject{{QStringLiteral("mru-spaces"), false}}}}},
        {QStringLiteral("commands"),
         QJsonArray{QJsonObject{{QStringLiteral("contains"), QStringLiteral("open -a Terminal")},
                                {QStringLiteral("bundleID"), QStringLiteral("com.apple.Terminal")},
                                {QStringLiteral("title"), QStringLiteral("~ \u2014 zsh")}}}}};
    // Written in the canonical form, every key spelt out for the user to change.
    const auto reading = sim::readWorld(QJsonDocument(world).toJson());
    // The reading is used without asking for its error, so the world built above must stay one
    // that readWorld accepts. After an edit that breaks it, there would be no world here to write.
    return sim::writeWorld(*reading.world);
}
