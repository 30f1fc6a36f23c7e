/*
 * Loads the built GNOME Shell extension in gjs, outside any Shell, and compares what a script
 * prints with what is expected. prepare() copies the extension into a temporary folder and points
 * its Shell imports at stub modules written beside it; the test adds a run.js that imports the
 * result, and runGjs() runs it and hands back its output. One test checks that the module loads.
 * The other plays a session on a private D-Bus: the app appears, its menu is used, a tray takes
 * over and leaves, and the app quits. It needs dbus-daemon as well as gjs.
 */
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
    void theTopBarShowsTheAppWhereNoTrayDoes();
};

namespace {

// Writes text as the file at path, making the folders above it first. False means that the file
// could not be opened or that fewer bytes were taken than text holds.
bool write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The Shell's modules and libraries an extension imports, as far as the tests need them, each
// with the file that stands in for it. Widgets note what they were given; a menu opens when
// the test says so.
const QList<std::tuple<QByteArray, QByteArray, QByteArray>> stubs = {
    {"gi://Clutter", "shell-Clutter.js", "export default {ActorAlign: {CENTER: 3}};\n"},
    {"gi://Meta", "shell-Meta.js", "export default {WindowType: {NORMAL: 0, DIALOG: 1, MODAL_DIALOG: 2}};\n"},
    {"gi://Shell", "shell-Shell.js", "export default {WindowTracker: {get_default: () => null}};\n"},
    {"gi://St", "shell-St.js", R"(class Actor {
    constructor(properties = {}) {
        this.visible = true;
        this.children = [];
        Object.assign(this, properties);
    }
    add_child(child) { this.children.push(child); }
    destroy() { this.destroyed = true; }
}
export default {BoxLayout: class extends Actor {}, Icon: class extends Actor {}, Label: class extends Actor {}};
)"},
    {"resource:///org/gnome/shell/ui/main.js", "shell-main.js", R"(export const wm = {};
export const overview = {visible: false, connect: () => 0, disconnect() {}};
export const panel = {
    statusArea: {},
    addToStatusArea(role, button) { this.statusArea[role] = button; },
};
)"},
    {"resource:///org/gnome/shell/ui/panelMenu.js", "shell-panelMenu.js", R"(import {Menu} from './shell-popupMenu.js';
export class Button {
    constructor() {
        this.menu = new Menu();
        this.children = [];
    }
    add_child(child) { this.children.push(child); }
    destroy() { this.destroyed = true; }
}
)"},
    {"resource:///org/gnome/shell/ui/popupMenu.js", "shell-popupMenu.js", R"(export const Ornament = {NONE: 0, DOT: 1};
export class Menu {
    constructor() {
        this.items = [];
        this._opened = [];
    }
    connect(signal, handler) { this._opened.push(handler); }
    open() { this._opened.forEach(handler => handler(this, true)); }
    removeAll() { this.items = []; }
    addMenuItem(item) { this.items.push(item); }
}
export class PopupMenuItem {
    constructor(text) {
        this.text = text;
        this.sensitive = true;
        this.ornament = Ornament.NONE;
        this._activated = [];
    }
    setSensitive(sensitive) { this.sensitive = sensitive; }
    setOrnament(ornament) { this.ornament = ornament; }
    connect(signal, handler) { this._activated.push(handler); }
    activate() { this._activated.forEach(handler => handler()); }
}
export class PopupSeparatorMenuItem {}
export class PopupSubMenuMenuItem {
    constructor(text) {
        this.text = text;
        this.menu = new Menu();
    }
}
)"},
    {"resource:///org/gnome/shell/extensions/extension.js", "shell-extension.js",
     "export class Extension {\n    constructor(metadata) { this.metadata = metadata; }\n}\n"},
};

// The extension as built, beside its stubs in folder.
bool prepare(const QTemporaryDir &folder)
{
    // The extension comes from the data folder beside the TOVALI_BINARY program, so it has to be
    // built before this test runs.
    const QString form = QFileInfo(TOVALI_BINARY).dir().filePath("data/gnome-shell/modules");
    QFile source(form + "/extension.js");
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s", qPrintable(source.fileName()));
        return false;
    }
    QByteArray script = source.readAll();
    // This is a plain search of the text, so the word in a comment or a string of the script trips
    // it as well.
    if (script.contains("imports.")) {
        qWarning("the module form holds a legacy import");
        return false;
    }
    // Each stub must belong to an import in the script. When the extension drops an import, the
    // test fails until its stub is removed too; a new import of one of the Shell's own resource
    // modules needs a stub here, since gjs alone does not have those modules.
    for (const auto &[specifier, file, stub] : stubs) {
        // The quotes are part of the search, so a specifier matches as a whole and not as the
        // start of a longer one. It follows that the script must write its imports in single
        // quotes.
        const QByteArray quoted = '\'' + specifier + '\'';
        if (!script.contains(quoted)) {
            qWarning("the extension does not import %s", specifier.constData());
            return false;
        }
        script.replace(quoted, "'./" + file + '\'');
        if (!write(folder.filePath(file), stub))
            return false;
    }
    return write(folder.filePath("extension.js"), script);
}

// What one run of gjs left behind. The status is -1 when the run did not finish, which cannot be
// mistaken for the 0 the tests expect.
struct GjsRun {
    QString out;
    QString err;
    int status = -1;
};

GjsRun runGjs(const QString &script, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess gjs;
    gjs.setProcessEnvironment(environment);
    // With -m gjs takes the script as an ES module; without it the import statements would not
    // parse.
    gjs.start("gjs", {"-m", script});
    // This is false both when gjs cannot be started and when it runs for more than 30 seconds. The
    // message goes into err, which the tests expect to be empty, so a failure shows it. A gjs
    // still running is killed when the QProcess goes out of scope.
    if (!gjs.waitForFinished(30000))
        return {{}, "gjs did not run (scripts/test-setup.sh installs it)", -1};
    return {QString::fromUtf8(gjs.readAllStandardOutput()), QString::fromUtf8(gjs.readAllStandardError()),
            gjs.exitCode()};
}

// Plays the app and a tray's watcher on the bus, each on a connection of its own, and prints
// what the top bar shows after each step.
const QByteArray topBarScenario = R"(import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import * as Main from './shell-main.js';
import TovaliExtension from './extension.js';

globalThis.global = {
    workspace_manager: {connect: () => 0, disconnect() {}, get_active_workspace_index: () => 0, n_workspaces: 1},
    display: {connect: () => 0, disconnect() {}},
    get_window_actors: () => [],
};

// Runs the main loop until done() holds, or for a while where the awaited is that nothing
// happens.
function until(done, whileNothingMs = 5000) {
    const end = GLib.get_monotonic_time() + whileNothingMs * 1000;
    while (!done()) {
        if (GLib.get_monotonic_time() > end)
            return;
        GLib.MainContext.default().iteration(false);
        GLib.usleep(1000);
    }
}

function connection() {
    return Gio.DBusConnection.new_for_address_sync(GLib.getenv('DBUS_SESSION_BUS_ADDRESS'),
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, null, null);
}

function serve(bus, name, path, xml, object) {
    const exported = Gio.DBusExportedObject.wrapJSObject(xml, object);
    exported.export(bus, path);
    bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'RequestName',
        new GLib.Variant('(su)', [name, 4]), null, Gio.DBusCallFlags.NONE, -1, null);
    return exported;
}

function topBar() {
    const buttons = Object.values(Main.panel.statusArea).filter(button => !button.destroyed);
    return buttons.map(button => {
        const [icon, label] = button.children[0].children;
        return (icon.visible ? `[${icon.icon_name}] ` : '') + label.text;
    }).join(', ') || 'nothing';
}

function titles(menu) {
    return menu.items.map(item => item.text === undefined ? '-'
        : (item.ornament ? '• ' : '') + item.text + (item.sensitive === false ? ' (off)' : '') +
          (item.menu ? ` {${titles(item.menu)}}` : '')).join(' | ');
}

const v = (type, value) => new GLib.Variant(type, value);
const item = (title, action, extra = {}) => ({title: v('s', title), enabled: v('b', action !== ''),
    checked: v('b', false), action: v('s', action), ...extra});
const calls = [];
const app = {
    GetStatus: () => ['rectangle.stack', 'Mail'],
    GetItems: () => [
        item('1  Mail', 'go-to-desktop', {checked: v('b', true), desktop: v('x', 1)}),
        item('2  Code', 'go-to-desktop', {desktop: v('x', 2)}),
        {separator: v('b', true)},
        item('Last Restore', '', {enabled: v('b', true), items: v('aa{sv}', [item('• Mail: opened ~/a.', '')])}),
        item('Quit Tovali', 'quit'),
    ],
    Activate: (action, desktop) => calls.push(`${action} ${desktop}`),
};
const appXml = `<node><interface name="app.tovali.Tovali.Menu">
  <method name="GetItems"><arg type="aa{sv}" direction="out"/></method>
  <method name="GetStatus"><arg type="s" direction="out"/><arg type="s" direction="out"/></method>
  <method name="Activate"><arg type="s" direction="in"/><arg type="x" direction="in"/></method>
  <signal name="StatusChanged"><arg type="s"/><arg type="s"/></signal>
</interface></node>`;
let hostRegistered = true;
const watcher = {get IsStatusNotifierHostRegistered() { return hostRegistered; }};
const watcherXml = `<node><interface name="org.kde.StatusNotifierWatcher">
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
</interface></node>`;

const extension = new TovaliExtension({uuid: 'tovali@tovali.app'});
extension.enable();
until(() => false, 200);
print(`no app: ${topBar()}`);

const appBus = connection();
const served = serve(appBus, 'app.tovali.Tovali', '/app/tovali/Tovali', appXml, app);
until(() => topBar() !== 'nothing');
print(`the app: ${topBar()}`);

const menu = Main.panel.statusArea.tovali.menu;
menu.open();
until(() => menu.items.length > 0);
print(`its menu: ${titles(menu)}`);
menu.items[1].activate();
menu.items[4].activate();
until(() => calls.length === 2);
print(`chosen: ${calls.join(', ')}`);

served.emit_signal('StatusChanged', v('(ss)', ['arrow.triangle.2.circlepath', 'Code']));
until(() => topBar() !== 'Mail');
print(`restoring: ${topBar()}`);

const trayBus = connection();
const tray = serve(trayBus, 'org.kde.StatusNotifierWatcher', '/StatusNotifierWatcher', watcherXml, watcher);
until(() => topBar() === 'nothing');
print(`a tray: ${topBar()}`);
hostRegistered = false;
tray.emit_signal('StatusNotifierHostUnregistered', null);
until(() => topBar() !== 'nothing');
print(`its host gone: ${topBar()}`);
hostRegistered = true;
tray.emit_signal('StatusNotifierHostRegistered', null);
until(() => topBar() === 'nothing');
trayBus.close_sync(null);
until(() => topBar() !== 'nothing');
print(`the tray gone: ${topBar()}`);

appBus.close_sync(null);
until(() => topBar() === 'nothing');
print(`the app quit: ${topBar()}`);
extension.disable();
)";

} // namespace

void ShellExtensionTest::theModuleFormLoads()
{
    QTemporaryDir folder;
    QVERIFY(prepare(folder));
    // Importing the extension and creating it runs its top-level code and its constructor against
    // the stubs. enable() is checked to exist but not called, as this script sets up no global
    // object of the Shell for it to use.
    QVERIFY(write(folder.filePath("run.js"), R"(import TovaliExtension from './extension.js';
const extension = new TovaliExtension({uuid: 'tovali@tovali.app'});
if (typeof extension.enable !== 'function' || typeof extension.disable !== 'function')
    throw new Error('the extension has no enable() and disable()');
print('loaded ' + extension.metadata.uuid);
)"));

    const GjsRun run = runGjs(folder.filePath("run.js"));

    // Compared before the output, so that a failed import or a thrown exception shows its text in
    // the failure. It also means that a mere warning on standard error fails the test.
    QCOMPARE(run.err, QString());
    // The uuid comes back through the stub Extension class, which keeps the metadata it is given,
    // so this line also shows that the metadata reaches the base class.
    QCOMPARE(run.out, "loaded tovali@tovali.app\n");
    QCOMPARE(run.status, 0);
}

void ShellExtensionTest::theTopBarShowsTheAppWhereNoTrayDoes()
{
    QTemporaryDir folder;
    QVERIFY(prepare(folder));
    // The scenario waits with until(), which gives up silently after 5 seconds by default. A step
    // that does not happen thus shows as a wrong line in the output instead of a hang. The app and
    // the tray have bus connections of their own, so closing one frees its name, as when a program
    // quits.
    QVERIFY(write(folder.filePath("run.js"), topBarScenario));
    QProcess bus;
    // A bus of its own keeps the app and the tray of the user's session out of the test. With
    // --nofork the daemon stays the process that kill() below reaches, and --print-address=1
    // writes its address to standard output.
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    // The address is needed for the environment of gjs, so gjs cannot be started until the daemon
    // has printed it.
    QVERIFY(QTest::qWaitFor([&] { return bus.canReadLine(); }, 10000));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // readLine() keeps the line break, which must not become part of the address.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus.readLine()).trimmed());
    // GSettings then keeps its values in memory, so the run neither reads nor changes the user's
    // settings.
    environment.insert("GSETTINGS_BACKEND", "memory");

    const GjsRun run = runGjs(folder.filePath("run.js"), environment);
    // The bus is stopped before the comparisons, since a failed QCOMPARE leaves the function at
    // once and would skip this.
    bus.kill();
    bus.waitForFinished();

    QCOMPARE(run.err, QString());
    // Each line is the state after one step. "quit 0" is the call for an item that names no
    // desktop. Last Restore has no action but is enabled, so just the entry inside it is marked
    // off. The app returns to the top bar in two cases: when the watcher stays on the bus but
    // reports that its host is gone, and when the watcher itself leaves. The status sent while
    // restoring must survive the time the button was away, as the icon and Code are back each
    // time.
    QCOMPARE(run.out, "no app: nothing\n"
                      "the app: Mail\n"
                      "its menu: • 1  Mail | 2  Code | - | Last Restore {• Mail: opened ~/a. (off)} | Quit Tovali\n"
                      "chosen: go-to-desktop 2, quit 0\n"
                      "restoring: [emblem-synchronizing-symbolic] Code\n"
                      "a tray: nothing\n"
                      "its host gone: [emblem-synchronizing-symbolic] Code\n"
                      "the tray gone: [emblem-synchronizing-symbolic] Code\n"
                      "the app quit: nothing\n");
    QCOMPARE(run.status, 0);
}

QTEST_GUILESS_MAIN(ShellExtensionTest)
#include "tst_shellextension.moc"
