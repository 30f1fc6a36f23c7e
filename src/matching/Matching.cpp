/*
 * Scores how well an open window fits a layout item and hands out the windows to the items
 * greedily. assign prepares each entry once, then walks the entries twice, first with only the
 * windows on the entry's own space and then with those of any space, and gives each one its
 * best-scoring window that is still free. score applies the same rules to a single pair, and
 * placement reads a finished assignment. The score counter is a plain process-wide integer without
 * a lock, so calls belong on one thread.
 */
#include "matching/Matching.h"

#include "core/Paths.h"
#include "matching/JetBrainsRecents.h"
#include "platform/Platform.h"

#include <QDir>
#include <QSet>
#include <QTextBoundaryFinder>

namespace Matching {

namespace {

qint64 scores = 0;

// A blank separates words, which is why nameInTitle treats a name with a space before it splits
// the title. A dot or a plain hyphen does not, so "main.cpp" and "my-app" stay whole.
const QString titleTokenSeparators = QStringLiteral(" /\u2013\u2014|:()[]\"'\u00b7\u2022\t");

// Takes the extension without its dot. An item that points at such a file also claims documents in
// the folder around it, through containerFolder.
bool isProjectContainerExtension(QStringView extension)
{
    for (const QLatin1String container :
         {QLatin1String("xcodeproj"), QLatin1String("xcworkspace"), QLatin1String("code-workspace"),
          QLatin1String("sln")}) {
        if (extension.compare(container, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Counted in user-perceived characters: "é" written as e + combining accent is one.
bool hasAtLeastTwoCharacters(const QString &text)
{
    if (text.size() < 2)
        return false;
    // Below U+0300 nothing combines with its neighbour except CR LF.
    if (text[0].unicode() < 0x300 && text[1].unicode() < 0x300 && text[0] != u'\r')
        return true;
    // Two successful steps from the start mean two characters. A lone emoji stored as a surrogate
    // pair has size 2 but only one step, and gives false.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    return characters.toNextBoundary() >= 0 && characters.toNextBoundary() >= 0;
}

// A target path in the form both sides of a comparison use: "~" expanded, absolute, standard.
QString comparablePath(const QString &path, const QString &home)
{
    const QString expanded = Paths::expandTilde(path, home);
    // A relative path is resolved against the working directory of the process.
    return Paths::standardized(QDir::isRelativePath(expanded) ? QDir::current().absoluteFilePath(expanded)
                                                              : expanded);
}

// What score needs of an item, worked out once per item rather than once per window.
struct PreparedItem {
    // Borrowed: the item must outlive this struct. In assign it points into the caller's list.
    const LaunchItem *item = nullptr;
    // None means that windows of any app are looked at; a generic item without an app then scores
    // 0.
    std::optional<QString> app;
    bool isWeb = false;
    // For open items with a path target:
    QString path;
    QString containerFolder; // empty unless the path is a project container
    QString name;
};

PreparedItem prepare(const LaunchItem &item, const std::optional<QString> &app, Platform &platform)
{
    PreparedItem prepared{&item, app, isWebURL(item), {}, {}, {}};
    // These items are settled by scorePrepared before it looks at a path, so the path work is
    // skipped and path stays empty.
    if (item.kind != ItemKind::open || prepared.isWeb || !item.match.isEmpty())
        return prepared;
    const auto url = targetURL(item, platform.folders().home());
    if (!url)
        return prepared;
    prepared.path = comparablePath(url->toLocalFile(), platform.folders().home());
    // For "/p/app/App.sln" the folder is "/p/app" and the name "App.sln", later cut to "App".
    // Without a slash the index is -1, the folder is empty and the whole path is the name.
    const qsizetype slash = prepared.path.lastIndexOf(u'/');
    const QString folder = prepared.path.first(std::max<qsizetype>(slash, 0));
    prepared.name = prepared.path.sliced(slash + 1);
    const qsizetype dot = prepared.name.lastIndexOf(u'.');
    // The test for dot > 0 keeps a name such as ".sln" from being cut to nothing.
    if (dot > 0 && isProjectContainerExtension(QStringView(prepared.name).sliced(dot + 1))) {
        prepared.containerFolder = folder.isEmpty() ? QStringLiteral("/") : folder;
        prepared.name.truncate(dot);
    }
    return prepared;
}

bool isInside(const QString &path, const QString &folder)
{
    // The slash test keeps "/a/bc" from counting as inside "/a/b"; the size test excludes the
    // folder itself and keeps the index in range.
    return path.size() > folder.size() && path.startsWith(folder)
           && path[folder.size()] == u'/';
}

// The first rule that applies settles the score, so the order of the checks is part of the result.
// Cheap tests come first, and the project lists, which may be read from disk, come last.
int scorePrepared(const PreparedItem &prepared, const WindowInfo &window, Platform &platform)
{
    ++scores;
    const LaunchItem &item = *prepared.item;
    // A window without a bundle id also fails here when the item has an app.
    if (prepared.app && window.bundleID != prepared.app)
        return 0;
    // A match text is final: if the title lacks it, neither the document nor the name is tried.
    if (!item.match.isEmpty())
        return window.title.contains(item.match, Qt::CaseInsensitive) ? 3 : 0;
    if (item.kind == ItemKind::app)
        return prepared.app ? 1 : 0;
    if (item.kind == ItemKind::command)
        return 0;
    if (prepared.isWeb)
        return prepared.app ? 1 : 0;
    if (prepared.path.isEmpty())
        return 0;

    if (window.document && window.document->isLocalFile()) {
        const QString document = Paths::standardized(window.document->toLocalFile());
        if (document == prepared.path)
            return 3;
        // With the target "/p/App.sln", a window that shows "/p/src/a.cpp" scores 2 through the
        // container folder "/p".
        if (isInside(document, prepared.path)
            || (!prepared.containerFolder.isEmpty() && isInside(document, prepared.containerFolder)))
            return 2;
    }
    // Also reached when the window shows a document from elsewhere. An IDE window whose title
    // holds the name ends here with 1, without the lookup below.
    if (nameInTitle(window.title, prepared.name))
        return 1;
    if (window.bundleID && JetBrainsRecents::isIDE(*window.bundleID)) {
        const auto project = JetBrainsRecents::lookup(
            JetBrainsRecents::leadingTitleSegment(window.title), window.bundleID, platform);
        if (project && comparablePath(*project, platform.folders().home()) == prepared.path)
            return 2;
    }
    return 0;
}

// Items that any window of their app would do; they choose after the specific ones.
bool isGeneric(const LaunchItem &item)
{
    // With a match text even an app item is specific, as only some windows of its app will do.
    return item.match.isEmpty()
           && (item.kind == ItemKind::app || (item.kind == ItemKind::open && isWebURL(item)));
}

} // namespace

// Must cover the same fields as the equality of Slot, since equal slots need equal hashes.
size_t qHash(const Slot &slot, size_t seed)
{
    return qHashMulti(seed, slot.desktop, slot.itemID);
}

bool nameInTitle(const QString &title, const QString &name)
{
    if (!hasAtLeastTwoCharacters(name))
        return false;
    // The split below would tear such a name apart, so it is searched as plain text: "my app" is
    // also found in "my apps".
    if (name.contains(u' '))
        return title.contains(name, Qt::CaseInsensitive);
    const QStringView text(title);
    qsizetype start = 0;
    // Runs one step past the end so that the last word is compared too. "main.cpp — app" gives
    // "main.cpp", two empty words and "app"; the name "main" matches none of them.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !titleTokenSeparators.contains(text[at]))
            continue;
        if (text.sliced(start, at - start).compare(name, Qt::CaseInsensitive) == 0)
            return true;
        start = at + 1;
    }
    return false;
}

int score(const LaunchItem &item, const std::optional<QString> &windowApp, const WindowInfo &window,
          Platform &platform)
{
    return scorePrepared(prepare(item, windowApp, platform), window, platform);
}

// An earlier entry keeps its window even if a later one would score higher on it, so the order of
// the list matters.
Assignment assign(const QList<DesktopItem> &items, const QList<WindowInfo> &windows,
                  const DesktopToSpace &desktopToSpace, Platform &platform)
{
    // The default-app query behind windowApp is costly: once per item id, first one wins.
    QHash<QUuid, std::optional<QString>> windowApps;
    for (const DesktopItem &entry : items) {
        if (!windowApps.contains(entry.item.id))
            windowApps.insert(entry.item.id, windowApp(entry.item, platform));
    }

    struct Work {
        qint64 desktop;
        PreparedItem prepared;
    };
    QList<Work> specific;
    QList<Work> generic;
    for (const DesktopItem &entry : items) {
        Work work{entry.desktop, prepare(entry.item, windowApps.value(entry.item.id), platform)};
        (isGeneric(entry.item) ? generic : specific).append(std::move(work));
    }
    // An item content with any window of an app must not use up the one window that shows a
    // specific file.
    const QList<Work> order = specific + generic;

    // Remembers a missing space as well, so desktopToSpace is asked once per desktop at most.
    QHash<qint64, std::optional<quint64>> spaces;
    const auto spaceOf = [&](qint64 desktop) {
        auto known = spaces.find(desktop);
        if (known == spaces.end())
            known = spaces.insert(desktop, desktopToSpace(desktop));
        return *known;
    };

    // An item with a window app scores 0 for every other app's window: it looks only at its
    // app's, in window-list order.
    QList<const WindowInfo *> allWindows;
    QHash<QString, QList<const WindowInfo *>> windowsOfApp;
    for (const WindowInfo &window : windows) {
        allWindows.append(&window);
        if (window.bundleID)
            windowsOfApp[*window.bundleID].append(&window);
    }
    // candidatesFor returns a reference, so the empty result needs a list that lives as long as
    // the loops below.
    const QList<const WindowInfo *> none;
    const auto candidatesFor = [&](const PreparedItem &prepared) -> const QList<const WindowInfo *> & {
        if (!prepared.app)
            return allWindows;
        const auto found = windowsOfApp.constFind(*prepared.app);
        return found == windowsOfApp.cend() ? none : *found;
    };

    Assignment assignment;
    QSet<quint32> used;
    // Entries with a fitting window at home are served before the rest may look anywhere, so a
    // stray entry doesn't take a window that another one needs on its own desktop.
    for (const bool sameDesktopOnly : {true, false}) {
        for (const Work &work : order) {
            const Slot slot{work.desktop, work.prepared.item->id};
            // Filled in the first pass, or the same item listed twice for one desktop.
            if (assignment.contains(slot))
                continue;
            // Stays empty in the second pass, which turns off the space test below.
            std::optional<quint64> space;
            if (sameDesktopOnly) {
                space = spaceOf(work.desktop);
                if (!space)
                    continue;
            }
            const WindowInfo *best = nullptr;
            int bestScore = 0;
            for (const WindowInfo *candidate : candidatesFor(work.prepared)) {
                const WindowInfo &window = *candidate;
                if (used.contains(window.id) || (space && !window.spaces.contains(*space)))
                    continue;
                const int fit = scorePrepared(work.prepared, window, platform);
                // Strictly greater: on a tie the window earlier in the list stays, and a score of
                // 0 wins nothing.
                if (fit > bestScore) {
                    best = &window;
                    bestScore = fit;
                }
            }
            if (best) {
                used.insert(best->id);
                assignment.insert(slot, *best);
            }
        }
    }
    return assignment;
}

qint64 scoreCount()
{
    return scores;
}

Placement placement(const Slot &slot, const Assignment &assignment,
                    const DesktopToSpace &desktopToSpace)
{
    const auto window = assignment.constFind(slot);
    if (window == assignment.cend())
        return Placement::missing;
    const auto space = desktopToSpace(slot.desktop);
    // A window may be on several spaces; the slot's own among them is enough. A desktop without a
    // space gives elsewhere.
    return space && window->spaces.contains(*space) ? Placement::inPlace : Placement::elsewhere;
}

} // namespace Matching
