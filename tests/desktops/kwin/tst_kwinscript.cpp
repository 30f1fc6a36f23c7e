/*
 * Loads the KWin script from TOVALI_KWIN_SCRIPT and evaluates it in a QJSEngine, so no KWin is
 * needed. Run joins the fakes, the request and the script into one program; the script acts on the
 * fake workspace and reports through callDBus, which only records its arguments. The tests read
 * that record back as JSON and compare it. Both fakes must meet the same expectations, save where
 * they store desktops differently. A Run has its own engine, so no state passes from one Run to
 * the next.
 */
#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Tovali's KWin script, run as KWin runs it, under a small fake of each script API: Plasma 6's
// windows with desktop objects and Plasma 5's clients with desktop numbers.
class KWinScriptTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the _data slot first and then the test once per row, so each test here runs
    // once per fake.
    void listsAppWindows_data() { addApis(); }
    void listsAppWindows();
    void movesAWindow_data() { addApis(); }
    void movesAWindow();
    void watchesWindowsComeAndGo_data() { addApis(); }
    void watchesWindowsComeAndGo();

private:
    static void addApis();
};

namespace {

// Both fakes hold the same windows: an editor on desktop 2, a terminal on all desktops, a
// dock and a dialog, which are no app windows.
const char *const plasma6 = R"(
var desktopObjects = [{id: "d1"}, {id: "d2"}, {id: "d3"}];
function window(id, caption, desktops, extra) {
    var w = {internalId: id, caption: caption, pid: 7, resourceClass: "org.example.Edit",
             resourceName: "edit", desktopFileName: "org.example.Edit", desktops: desktops,
             onAllDesktops: desktops.length === 0, normalWindow: true, specialWindow: false,
             transient: false, frameGeometry: {x: 1, y: 2, width: 300, height: 200}};
    for (var key in extra) w[key] = extra[key];
    return w;
}
var windows = [window("{w1}", "notes.txt", [desktopObjects[1]], {}),
               window("{w2}", "term", [], {desktopFileName: ""}),
               window("{w3}", "panel", [desktopObjects[0]], {specialWindow: true, normalWindow: false}),
               window("{w4}", "Save as", [desktopObjects[1]], {transient: true})];
var workspace = {desktops: desktopObjects, currentDesktop: desktopObjects[0],
                 windowList: function () { return windows; },
                 windowAdded: signal(), windowRemoved: signal()};
function added() { workspace.windowAdded.emit(); }
function desktopsOfFirst() { return windows[0].desktops.map(function (d) { return d.id; }); }
)";

// Desktops are numbers counted from 1 here, and workspace.desktops is their count, not a list. A
// desktop of -1 means all desktops, as an empty list does in the other fake. desktopsOfFirst wraps
// the number in an array so that a test can stringify either fake's answer alike.
const char *const plasma5 = R"(
function client(id, caption, desktop, extra) {
    var c = {internalId: id, caption: caption, pid: 7, resourceClass: "org.example.Edit",
             resourceName: "edit", desktopFileName: "org.example.Edit", desktop: desktop,
             onAllDesktops: desktop === -1, normalWindow: true, specialWindow: false,
             transient: false, frameGeometry: {x: 1, y: 2, width: 300, height: 200}};
    for (var key in extra) c[key] = extra[key];
    return c;
}
var clients = [client("{w1}", "notes.txt", 2, {}),
               client("{w2}", "term", -1, {desktopFileName: ""}),
               client("{w3}", "panel", 1, {specialWindow: true, normalWindow: false}),
               client("{w4}", "Save as", 2, {transient: true})];
var workspace = {desktops: 3, currentDesktop: 1,
                 clientList: function () { return clients; },
                 clientAdded: signal(), clientRemoved: signal()};
function added() { workspace.clientAdded.emit(); }
function desktopsOfFirst() { return [clients[0].desktop]; }
)";

// What both fakes share: signals, and callDBus recording every call.
const char *const common = R"(
function signal() {
    var slots = [];
    return {connect: function (slot) { slots.push(slot); },
            emit: function () { slots.forEach(function (slot) { slot(); }); }};
}
var calls = [];
function callDBus() { calls.push(Array.prototype.slice.call(arguments)); }
)";

// The constructor evaluates everything, and the engine keeps the globals afterwards, so a test can
// still fire signals or look into the fake. Check error first: when it is set, the recorded calls
// may be missing or incomplete.
struct Run {
    QJSEngine engine;
    QString error;

    // Runs the script as Tovali hands it to KWin: with its request in front.
    Run(const char *api, const QJsonObject &request)
    {
        QFile script(TOVALI_KWIN_SCRIPT);
        if (!script.open(QIODevice::ReadOnly)) {
            error = "cannot read " + script.fileName();
            return;
        }
        const QJsonObject told{{"service", ":1.42"}, {"path", "/app/tovali/Tovali/KWinScript"}, {"token", "7"},
                               {"request", request}};
        // The order matters: the fakes and the tovali variable must have their values before the
        // script's own statements run. As it is a single program, a syntax error in any part keeps
        // all of it from running.
        const QString text = QString::fromLatin1(common) + QString::fromLatin1(api) + "var tovali = "
                             + QString::fromUtf8(QJsonDocument(told).toJson()) + ";\n"
                             + QString::fromUtf8(script.readAll());
        const QJSValue result = engine.evaluate(text, script.fileName());
        if (result.isError())
            error = result.toString();
    }

    QJsonArray calls()
    {
        // Passing through JSON text turns the engine's values into Qt's, which compare by value.
        // Each element is the argument list of one callDBus.
        return QJsonDocument::fromJson(engine.evaluate("JSON.stringify(calls)").toString().toUtf8()).array();
    }
    // The answers the script sent back, in order.
    QList<QJsonObject> answers()
    {
        QList<QJsonObject> found;
        for (const QJsonValue &call : calls()) {
            const QJsonArray arguments = call.toArray();
            // Arguments are service, path, interface, method, token and payload. Index 3 is the
            // method; index 5 is the payload, itself JSON text that needs a second parse. A call
            // too short to have a method gives an undefined value here and is skipped.
            if (arguments[3] == "answer")
                found.append(QJsonDocument::fromJson(arguments[5].toString().toUtf8()).object());
        }
        return found;
    }
};

} // namespace

void KWinScriptTest::addApis()
{
    QTest::addColumn<QByteArray>("api");
    QTest::newRow("Plasma 6") << QByteArray(plasma6);
    QTest::newRow("Plasma 5") << QByteArray(plasma5);
}

void KWinScriptTest::listsAppWindows()
{
    QFETCH(QByteArray, api);
    Run run(api.constData(), {{"do", "list"}});
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));

    const QJsonArray calls = run.calls();
    QCOMPARE(calls.size(), 1);
    // The answer goes to the receiver Tovali named, under the run's token.
    const QJsonArray answer = calls[0].toArray();
    QCOMPARE(answer.size(), 6);
    QCOMPARE(answer.toVariantList().mid(0, 5),
             (QVariantList{":1.42", "/app/tovali/Tovali/KWinScript", "app.tovali.Tovali.KWinScript", "answer", "7"}));
    const QJsonArray windows = run.answers().value(0).value("windows").toArray();
    // Two of the four remain: {w3} is a special window and {w4} is transient.
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows[0].toObject(),
             (QJsonObject{{"id", "{w1}"}, {"title", "notes.txt"}, {"pid", 7},
                          {"resourceClass", "org.example.Edit"}, {"resourceName", "edit"},
                          {"desktopFile", "org.example.Edit"}, {"desktops", QJsonArray{2}},
                          {"onAllDesktops", false}, {"frame", QJsonArray{1, 2, 300, 200}}}));
    const QJsonObject everywhere = windows[1].toObject();
    QCOMPARE(everywhere["title"].toString(), "term");
    // A window on all desktops lists none, so the -1 of the Plasma 5 fake must not show up as a
    // desktop number.
    QCOMPARE(everywhere["desktops"].toArray(), QJsonArray());
    QCOMPARE(everywhere["onAllDesktops"].toBool(), true);
    QCOMPARE(everywhere["desktopFile"].toString(), "");
}

void KWinScriptTest::movesAWindow()
{
    QFETCH(QByteArray, api);
    Run run(api.constData(), {{"do", "move"}, {"window", "{w1}"}, {"desktop", 3}});
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));

    const QJsonObject moved = run.answers().value(0);
    QCOMPARE(moved["found"].toBool(), true);
    QCOMPARE(moved["window"].toObject()["desktops"].toArray(), QJsonArray{3});
    const QString desktops = run.engine.evaluate("JSON.stringify(desktopsOfFirst())").toString();
    // Looks into the fake, not at the answer, to see that the window really moved: to the third
    // object, d3, or to the number 3. Comparing api with plasma6 compares the text, not the
    // pointers.
    QCOMPARE(desktops, api == plasma6 ? R"(["d3"])" : "[3]");

    // A new Run has new windows, so {w1} starts on desktop 2 again in the runs below, whatever the
    // first move did.
    Run gone(api.constData(), {{"do", "move"}, {"window", "{w9}"}, {"desktop", 1}});
    QCOMPARE(gone.answers(), (QList<QJsonObject>{QJsonObject{{"found", false}}}));
    // A desktop beyond the last leaves the window where it is.
    Run beyond(api.constData(), {{"do", "move"}, {"window", "{w1}"}, {"desktop", 4}});
    QCOMPARE(beyond.answers().value(0)["window"].toObject()["desktops"].toArray(), QJsonArray{2});
}

void KWinScriptTest::watchesWindowsComeAndGo()
{
    QFETCH(QByteArray, api);
    Run run(api.constData(), {{"do", "watch"}});
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    QCOMPARE(run.answers(), (QList<QJsonObject>{QJsonObject{{"watching", true}}}));

    run.engine.evaluate("added()");

    const QJsonArray calls = run.calls();
    QCOMPARE(calls.size(), 2);
    // The notice ends with the token and has no payload, unlike an answer with its six arguments.
    QCOMPARE(calls[1].toArray(), (QJsonArray{":1.42", "/app/tovali/Tovali/KWinScript", "app.tovali.Tovali.KWinScript",
                                             "windowsChanged", "7"}));
}

QTEST_GUILESS_MAIN(KWinScriptTest)

#include "tst_kwinscript.moc"
