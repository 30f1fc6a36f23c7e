#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The extension's form for GNOME Shell 45 and later, loaded by gjs as the Shell loads it: as
// an ES module whose default export is the extension, with the Shell's own modules stubbed.
// (The form for 43 and 44 runs in the end-to-end tests' GNOME Shell.)
class ShellExtensionTest : public QObject {
    Q_OBJECT

private slots:
    void theModuleFormLoads();
};

namespace {

bool write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The Shell's modules and libraries an extension imports, as far as loading it needs them.
const QList<std::pair<QByteArray, QByteArray>> stubs = {
    {"gi://Meta", "export default {WindowType: {NORMAL: 0, DIALOG: 1, MODAL_DIALOG: 2}};\n"},
    {"gi://Shell", "export default {WindowTracker: {get_default: () => null}};\n"},
    {"gi://St", "export default {Label: class {}};\n"},
    {"resource:///org/gnome/shell/ui/main.js", "export const wm = {};\n"},
    {"resource:///org/gnome/shell/extensions/extension.js",
     "export class Extension {\n    constructor(metadata) { this.metadata = metadata; }\n}\n"},
};

} // namespace

void ShellExtensionTest::theModuleFormLoads()
{
    const QString form = QFileInfo(TOVALI_BINARY).dir().filePath("data/gnome-shell/modules");
    QFile source(form + "/extension.js");
    QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
    QByteArray script = source.readAll();
    QVERIFY(!script.contains("imports."));
    QTemporaryDir folder;
    for (qsizetype i = 0; i < stubs.size(); ++i) {
        const QByteArray specifier = '\'' + stubs[i].first + '\'';
        QVERIFY2(script.contains(specifier), specifier.constData());
        const QByteArray stub = "stub" + QByteArray::number(i) + ".js";
        script.replace(specifier, "'./" + stub + '\'');
        QVERIFY(write(folder.filePath(stub), stubs[i].second));
    }
    QVERIFY(write(folder.filePath("extension.js"), script));
    QVERIFY(write(folder.filePath("run.js"), R"(import TovaliExtension from './extension.js';
const extension = new TovaliExtension({uuid: 'tovali@tovali.app'});
if (typeof extension.enable !== 'function' || typeof extension.disable !== 'function')
    throw new Error('the extension has no enable() and disable()');
print('loaded ' + extension.metadata.uuid);
)"));

    QProcess gjs;
    gjs.start("gjs", {"-m", folder.filePath("run.js")});
    QVERIFY2(gjs.waitForFinished(30000), "gjs did not run (scripts/test-setup.sh installs it)");
    QCOMPARE(QString::fromUtf8(gjs.readAllStandardError()), QString());
    QCOMPARE(gjs.readAllStandardOutput(), "loaded tovali@tovali.app\n");
    QCOMPARE(gjs.exitCode(), 0);
}

QTEST_GUILESS_MAIN(ShellExtensionTest)
#include "tst_shellextension.moc"
