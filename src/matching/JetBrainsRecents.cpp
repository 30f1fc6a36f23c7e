/*
 * Finds the folder of a project from the start of an IDE window's title, using the recent project
 * lists the IDEs keep on disk. A lookup picks the product's folders by bundle id, reads each list
 * found there and builds two maps, by frame title and by folder name. The maps are shared by all
 * lookups and dropped together after a minute, so many windows in a row cost one read per product.
 * Titles and map keys are lower-cased, and the stored titles are cut in the same way as the
 * window's, so both sides compare equal.
 */
#include "matching/JetBrainsRecents.h"

#include "core/Clock.h"
#include "platform/Platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>

namespace JetBrainsRecents {

namespace {

constexpr qint64 cacheLifetimeMs = 60'000;
const QString recentProjectsFile = QStringLiteral("options/recentProjects.xml");
const QString homePlaceholder = QStringLiteral("$USER_HOME$");

struct ProductFolder {
    const char *word;
    const char *folder;
};
// The words must be lower case, since they are searched for in a lower-cased bundle id. The first
// one contained in it wins.
constexpr std::array<ProductFolder, 11> ideProductFolders{{
    {"goland", "GoLand"},
    {"intellij", "IntelliJIdea"},
    {"pycharm", "PyCharm"},
    {"webstorm", "WebStorm"},
    {"phpstorm", "PhpStorm"},
    {"clion", "CLion"},
    {"rubymine", "RubyMine"},
    {"rider", "Rider"},
    {"datagrip", "DataGrip"},
    {"rustrover", "RustRover"},
    {"fleet", "Fleet"},
}};

// Strips only spaces and tabs; line breaks and no-break spaces stay. Text of nothing but blanks
// becomes empty.
QString trimmedOfSpacesAndTabs(QStringView text)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// Only the five XML entities, each decoded once ("&amp;lt;" stays "&lt;").
QString decodeEntities(QString text)
{
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // Has to come last: an ampersand brought out earlier could join the text after it into another
    // entity.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// "/work/shop/" gives "shop", and a path without a slash comes back whole. "/" gives an empty
// string.
QString lastPathComponent(QStringView path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.sliced(path.lastIndexOf(u'/') + 1).toString();
}

// Invalid UTF-8 counts as unreadable, like a file that cannot be opened.
std::optional<QString> readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before a failure, so the error has to be checked to avoid
    // using half a list.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

struct ListFile {
    QString path;
    QDateTime modified;
};

// The key is a prefix of vendor and folder name, so "JetBrains/GoLand" also finds
// "JetBrains/GoLand2024.1" and the folders of other versions. An empty key takes every folder of
// both vendors. The files come back oldest first, which load() relies on.
QList<ListFile> listFiles(const QString &applicationSupport, const QString &folderKey)
{
    QList<ListFile> files;
    for (const QString &vendor : {QStringLiteral("JetBrains"), QStringLiteral("Google")}) {
        const QDir vendorDir(applicationSupport + u'/' + vendor);
        const QStringList names = vendorDir.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            if (!folderKey.isEmpty() && !(vendor + u'/' + name).startsWith(folderKey))
                continue;
            const QFileInfo list(vendorDir.filePath(name) + u'/' + recentProjectsFile);
            if (list.isFile())
                files.append({list.filePath(), list.lastModified()});
        }
    }
    // A file without a valid time counts as the oldest, so it cannot override a dated one.
    const auto when = [](const ListFile &file) {
        return file.modified.isValid() ? file.modified.toMSecsSinceEpoch()
                                       : std::numeric_limits<qint64>::min();
    };
    // Files of equal age keep the order in which they were listed, by vendor and then by name, so
    // the result does not vary between runs.
    std::stable_sort(files.begin(), files.end(),
                     [&](const ListFile &a, const ListFile &b) { return when(a) < when(b); });
    return files;
}

// Per application data folder, then per folder key. Only the main thread looks up.
struct Cache {
    QHash<QString, QHash<QString, Maps>> maps;
    std::optional<qint64> clearedAt;
    qint64 loads = 0;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

} // namespace

bool isIDE(const QString &bundleID)
{
    return bundleID.startsWith(u"com.jetbrains.") || bundleID == u"com.google.android.studio";
}

QString leadingTitleSegment(const QString &title)
{
    // The separators are tried in this order, not by position in the title: "a - b – c" is cut at
    // the en dash and gives "a - b". The blanks around them are part of the search, so "my-app"
    // stays whole.
    for (const char16_t *separator : {u" \u2013 ", u" \u2014 ", u" - ", u" | "}) {
        const qsizetype at = title.indexOf(QStringView(separator));
        if (at >= 0)
            return trimmedOfSpacesAndTabs(QStringView(title).first(at));
    }
    return trimmedOfSpacesAndTabs(title);
}

// "com.jetbrains.pycharm" gives "JetBrains/PyCharm". The result carries no version, as it only
// serves as a prefix.
std::optional<QString> productFolder(const std::optional<QString> &bundleID)
{
    if (!bundleID)
        return std::nullopt;
    const QString lower = bundleID->toLower();
    if (lower == u"com.google.android.studio")
        return QStringLiteral("Google/AndroidStudio");
    for (const auto &product : ideProductFolders) {
        if (lower.contains(QLatin1String(product.word)))
            return QStringLiteral("JetBrains/") + QLatin1String(product.folder);
    }
    return std::nullopt;
}

QList<RecentProject> parse(const QString &text, const QString &home)
{
    // The [^>]*? keeps the search for frameTitle inside one opening tag, so an entry without a
    // title cannot borrow that of the next.
    static const QRegularExpression entry(QStringLiteral(
        R"re(<entry key="([^"]+)">\s*(?:<value>\s*)?<RecentProjectMetaInfo[^>]*?frameTitle="([^"]*)")re"));
    QList<RecentProject> projects;
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const auto found = it.next();
        if (!found.hasCaptured(1) || !found.hasCaptured(2))
            continue;
        // The home folder is put in after decoding, so an entity-like text in its own name is left
        // alone.
        projects.append({decodeEntities(found.captured(1)).replace(homePlaceholder, home),
                         leadingTitleSegment(decodeEntities(found.captured(2)))});
    }
    return projects;
}

Maps load(const QString &folderKey, Platform &platform)
{
    ++cache().loads;
    const QString home = platform.folders().home();
    Maps maps;
    for (const ListFile &file : listFiles(platform.folders().applicationSupport(), folderKey)) {
        const auto text = readUtf8(file.path);
        // One unreadable list does not spoil the others.
        if (!text)
            continue;
        for (const RecentProject &project : parse(*text, home)) {
            // Inserting replaces an earlier value. As the files come oldest first, the most
            // recently written list decides when two projects share a name.
            maps.byFolder.insert(lastPathComponent(project.path).toLower(), project.path);
            // An empty title as key would answer for each window whose title segment is empty.
            if (!project.frameTitle.isEmpty())
                maps.byFrameTitle.insert(project.frameTitle.toLower(), project.path);
        }
    }
    return maps;
}

std::optional<QString> lookup(const QString &segment, const std::optional<QString> &bundleID,
                              Platform &platform)
{
    Cache &state = cache();
    const qint64 now = platform.clock().now();
    // A stamp from the future comes from another clock (each simulated Mac has its own):
    // treat it as stale rather than trusting it for longer than the lifetime.
    const bool stale = !state.clearedAt || now - *state.clearedAt > cacheLifetimeMs
                       || now < *state.clearedAt;
    // One stamp serves all maps, so they go together: a map loaded 50 seconds after the last
    // clearing lives only about ten more.
    if (stale) {
        state.maps.clear();
        state.clearedAt = now;
    }

    // An unknown product falls back to the empty key, and with it to the lists of all products.
    const QString key = productFolder(bundleID).value_or(QString());
    QHash<QString, Maps> &products = state.maps[platform.folders().applicationSupport()];
    auto cached = products.find(key);
    // Maps without entries are kept too, so a product without lists is not searched for again at
    // each window. load() leaves state.maps alone, which keeps the products reference valid.
    if (cached == products.end())
        cached = products.insert(key, load(key, platform));

    const QString wanted = segment.toLower();
    // The frame title is asked first, being what the IDE recorded for the window; the folder name
    // serves projects whose title was missing or differs.
    if (const auto byTitle = cached->byFrameTitle.constFind(wanted);
        byTitle != cached->byFrameTitle.cend())
        return *byTitle;
    if (const auto byFolder = cached->byFolder.constFind(wanted); byFolder != cached->byFolder.cend())
        return *byFolder;
    return std::nullopt;
}

// Counts the times lists were read, not the lookups, and goes on rising when the maps are cleared.
// An unchanged count after a lookup means the cache answered.
qint64 loadCount()
{
    return cache().loads;
}

} // namespace JetBrainsRecents
