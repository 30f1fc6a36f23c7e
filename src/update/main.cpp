// tovali-release: makes the key pair that updates are signed with, and signs a release,
// printing its entry for the update feed. The secret key stays in its file.
#include "update/Ed25519.h"
#include "update/UpdateFeed.h"
#include "update/UpdateSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Gives back the exit status, so that a caller can report and leave in one statement.
int failWith(const QString &message)
{
    QTextStream(stderr) << "tovali-release: " << message << Qt::endl;
    return 1;
}

int makeKeyPair(const QString &secretKeyFile)
{
    // A secret key that is overwritten cannot be recovered, and nothing more could be signed to
    // match its public key.
    if (QFileInfo::exists(secretKeyFile))
        return failWith(QStringLiteral("%1 exists already; it is left as it is").arg(secretKeyFile));
    const Ed25519::KeyPair pair = Ed25519::generateKeyPair();
    // QSaveFile writes to a temporary file and puts it in place only on commit(). When a step
    // before that fails, the chain below stops and no half-written key file is left under the
    // final name.
    QSaveFile file(secretKeyFile);
    // Readable by its owner only, before the key is written.
    const bool written = file.open(QIODevice::WriteOnly) &&
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        file.write(pair.secretKey.toBase64() + '\n') > 0 && file.commit();
    if (!written)
        return failWith(QStringLiteral("cannot write %1: %2").arg(secretKeyFile, file.errorString()));
    // Printed only after the commit, so a public key is not handed out when its secret key could
    // not be stored.
    QTextStream(stdout) << "Public key (the \"publicKey\" update setting): "
                        << pair.publicKey.toBase64() << Qt::endl;
    return 0;
}

// Stdout stays empty until the last step: each failure returns earlier with its message on stderr,
// so redirected output is either a whole entry or nothing.
int signRelease(const QCommandLineParser &parser, const QString &secretKeyFile, const QString &releaseFile)
{
    QFile keyFile(secretKeyFile);
    if (!keyFile.open(QIODevice::ReadOnly))
        return failWith(QStringLiteral("cannot read %1: %2").arg(secretKeyFile, keyFile.errorString()));
    // makeKeyPair() ends the file with a newline, which the strict decoding would reject;
    // trimmed() takes it off first. Any other stray character makes the decoding fail instead of
    // being skipped.
    const auto secretKey =
        QByteArray::fromBase64Encoding(keyFile.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!secretKey || secretKey.decoded.size() != 64)
        return failWith(QStringLiteral("%1 holds no secret key").arg(secretKeyFile));
    QFile release(releaseFile);
    if (!release.open(QIODevice::ReadOnly))
        return failWith(QStringLiteral("cannot read %1: %2").arg(releaseFile, release.errorString()));
    // The signature covers the whole file, so all of it is held in memory. The file published at
    // the url must be the same, byte for byte.
    const QByteArray bytes = release.readAll();

    // Notes are optional and stay empty without --notes-file. A file that is named but cannot be
    // read is an error, so a release does not lose its notes unnoticed.
    QString notes;
    if (parser.isSet(QStringLiteral("notes-file"))) {
        QFile notesFile(parser.value(QStringLiteral("notes-file")));
        if (!notesFile.open(QIODevice::ReadOnly))
            return failWith(QStringLiteral("cannot read %1: %2").arg(notesFile.fileName(), notesFile.errorString()));
        notes = QString::fromUtf8(notesFile.readAll()).trimmed();
    }
    if (!parser.isSet(QStringLiteral("version")) || !parser.isSet(QStringLiteral("url")))
        return failWith(QStringLiteral("a release needs --version and --url"));
    bool isNumber = false;
    Release entry;
    entry.version = parser.value(QStringLiteral("version"));
    // Without --build the option's default "0" is parsed, which counts as a number. "12a" or "1.5"
    // clears isNumber and ends the command.
    entry.build = parser.value(QStringLiteral("build")).toLongLong(&isNumber);
    if (!isNumber)
        return failWith(QStringLiteral("--build must be a whole number"));
    entry.notes = notes;
    entry.minimumSystemVersion = parser.value(QStringLiteral("minimum-system"));
    entry.url = QUrl(parser.value(QStringLiteral("url")));
    // Length and signature come from the same bytes in memory, so they agree even if the file
    // changes on disk meanwhile.
    entry.length = bytes.size();
    entry.signature = Ed25519::sign(bytes, secretKey.decoded);

    // The entry must read back as the updater reads it.
    const QJsonObject json = feedEntry(entry);
    // readFeed() takes a whole feed, so the entry is wrapped in a list of one release for this
    // test only. What is printed below is the bare entry, to be put into the real feed's
    // "releases" list.
    const QByteArray feed = QJsonDocument(QJsonObject{{u"releases"_qs, QJsonArray{json}}}).toJson();
    if (const QString error = readFeed(feed, UpdateSettings::defaultFeedURL).error; !error.isEmpty())
        return failWith(QStringLiteral("the entry would not be read: %1").arg(error));
    QTextStream(stdout) << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "keygen <secret-key-file>: writes a new secret key, readable by you only, and prints "
        "its public key.\n"
        "sign <secret-key-file> <file> --version V --build N --url U: prints the feed entry of "
        "the release in file."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("keygen or sign"));
    // Here "version" is an option with a value, the release's version.
    // QCommandLineParser::addVersionOption() would claim the same name, so it cannot be used
    // beside it.
    parser.addOptions({
        {QStringLiteral("version"), QStringLiteral("The release's version."), QStringLiteral("V")},
        {QStringLiteral("build"), QStringLiteral("The release's build number."), QStringLiteral("N"),
         QStringLiteral("0")},
        {QStringLiteral("url"), QStringLiteral("Its download address, absolute or relative to the feed."),
         QStringLiteral("U")},
        {QStringLiteral("minimum-system"), QStringLiteral("The oldest system version it runs on."),
         QStringLiteral("V")},
        {QStringLiteral("notes-file"), QStringLiteral("A text file with its release notes."),
         QStringLiteral("F")},
    });
    // process() ends the program itself for --help and for unknown options or missing values, so
    // the code below sees only options declared above.
    parser.process(application);
    // The command word counts as an argument: keygen needs 2 in all, sign needs 3. With one too
    // many or too few, neither test matches and the usage message follows.
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() == 2 && arguments[0] == u"keygen")
        return makeKeyPair(arguments[1]);
    if (arguments.size() == 3 && arguments[0] == u"sign")
        return signRelease(parser, arguments[1], arguments[2]);
    return failWith(QStringLiteral("expected “keygen <secret-key-file>” or “sign <secret-key-file> "
                                   "<file> --version V --build N --url U”; see --help"));
}
