// Shows one of the app's windows on a simulated Mac and stays up, for a look or, with
// --screenshot, for scripts/screenshots.sh to save its picture under Xvfb:
//   tovali-gallery <name> [--screenshot FILE]     tovali-gallery --list
// It runs in a throw-away home folder of its own, so nothing of the user's is read or
// written.
#include "MissionControlBackdrop.h"

#include "app/SetupChecks.h"
#include "app/Updater.h"
#include "desktops/mac/MacDesktops.h"
#include "desktops/mac/MissionControlThumbnails.h"
#include "menubar/WidgetShell.h"
#include "model/Store.h"
#include "panels/HUD.h"
#include "panels/MissionControlOverlay.h"
#include "platform/sim/SimulatedMac.h"
#include "restore/Restorer.h"
#include "windows/EditorWindow.h"
#include "windows/SettingsNavigation.h"
#include "windows/SettingsWindow.h"
#include "windows/WelcomeWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>

#include <functional>
#include <map>

namespace {

// What a showcase builds on: a simulated Mac in real time, its desktops, a layout store at
// its usual place in the gallery's home, and the app's long-lived parts. Objects a showcase
// makes live as long as the gallery.
struct Gallery {
    explicit Gallery(SimulatedMac &mac) : mac(mac) {}

    SimulatedMac &mac;
    MacDesktops desktops{mac};
    Store store{mac, Store::layoutFileURL({}, mac)};
    WidgetShell shell;
    SetupChecks checks{mac, desktops, store, shell};
    Restorer restorer{mac, desktops, store};
    SettingsNavigation navigation;
    MissionControlThumbnails thumbnails{mac};
    std::vector<std::unique_ptr<QObject>> kept;

    template <typename T> T &keep(std::unique_ptr<T> object)
    {
        T &kept = *object;
        this->kept.push_back(std::move(object));
        return kept;
    }
};

struct Showcase {
    QByteArray world;
    // Shows the showcase; returns the window its picture frames, or null for the whole screen.
    std::function<QWidget *(Gallery &)> show;
    // A layout file to start from, instead of the default desktops.
    QString layout = {};
};

QWidget *showHUD(Gallery &gallery)
{
    gallery.keep(std::make_unique<MissionControlBackdrop>(gallery.mac)).show();
    auto &hud = gallery.keep(std::make_unique<HUD>(gallery.mac.clock()));
    hud.show(QStringLiteral("Project Atlas"), QStringLiteral("Desktop 2"));
    return nullptr;
}

QWidget *showOverlay(Gallery &gallery)
{
    static const QStringList names{QStringLiteral("Mail & Chat"), QStringLiteral("Project Atlas"),
                                   QStringLiteral("Design Review"), QString(), QStringLiteral("Music")};
    auto &backdrop = gallery.keep(std::make_unique<MissionControlBackdrop>(gallery.mac));
    backdrop.show();
    auto &overlay = gallery.keep(std::make_unique<MissionControlOverlay>(
        gallery.mac.clock(), gallery.thumbnails,
        [](qint64 number) {
            const QString name = number >= 1 && number <= names.size() ? names[number - 1] : QString();
            return name.isEmpty() ? QStringLiteral("Desktop %1").arg(number) : name;
        },
        [] { return true; }));
    overlay.start();
    gallery.mac.workspace().openApplication(QStringLiteral("/System/Applications/Mission Control.app"), {});
    gallery.mac.clock().callAfter(600, [&backdrop] { backdrop.readDock(); });
    return nullptr;
}

// Desktop 4 of the demo layout, with its second item open, picked as a user would.
QWidget *showEditor(Gallery &gallery)
{
    auto &window = gallery.keep(
        std::make_unique<EditorWindow>(EditorContext{gallery.mac, gallery.desktops, gallery.store, gallery.restorer, {}, nullptr}));
    window.show();
    auto *list = window.findChild<QListView *>(QStringLiteral("desktopList"));
    list->setCurrentIndex(list->model()->index(3, 0));
    window.findChildren<QWidget *>(QStringLiteral("itemRow"))
        .value(1)
        ->findChild<QToolButton *>(QStringLiteral("disclosure"))
        ->click();
    return &window;
}

// The settings at one pane, over an updater that last looked for updates two hours ago.
std::function<QWidget *(Gallery &)> showSettings(SettingsPane pane)
{
    return [pane](Gallery &gallery) -> QWidget * {
        const QString updates = QDir::home().filePath(QStringLiteral("updates.ini"));
        QSettings(updates, QSettings::IniFormat)
            .setValue(QStringLiteral("lastCheckDate"), QDateTime::currentDateTimeUtc().addSecs(-2 * 60 * 60));
        auto &updater = gallery.keep(std::make_unique<Updater>(gallery.mac, updates));
        updater.start();
        gallery.navigation.setPane(pane);
        auto &window = gallery.keep(std::make_unique<SettingsWindow>(
            SettingsContext{gallery.mac, gallery.store, gallery.checks, updater, gallery.navigation}));
        window.show();
        return &window;
    };
}

QWidget *showWelcome(Gallery &gallery)
{
    auto &window = gallery.keep(std::make_unique<WelcomeWindow>(WelcomeContext{gallery.store, gallery.checks}));
    window.show();
    return &window;
}

const QByteArray desktopsWorld = R"({
  "displays": [{"frame": [0, 0, 1440, 900], "spaces": [{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4}, {"id": 5}],
                "current": 2}],
  "processes": [{"pid": 500, "name": "Editor"}, {"pid": 501, "name": "Terminal"}],
  "windows": [{"pid": 500, "title": "atlas — README.md", "spaces": [2], "bounds": [80, 120, 900, 640]},
              {"pid": 501, "title": "~/src/atlas", "spaces": [2], "bounds": [600, 300, 700, 420]},
              {"pid": 500, "title": "notes.md", "spaces": [2], "bounds": [300, 200, 800, 500]}]
})";

// A first run: downloaded, not yet allowed to read windows, login item off.
const QByteArray newUserWorld =
    R"({"accessibilityTrusted": false, "program": {"path": "/Users/me/Downloads/Tovali.app"}})";
// A Mac set up as Tovali likes it, but for the recommended login item.
const QByteArray settledWorld = R"({"preferences": {"com.apple.dock": {"mru-spaces": false}}})";

const std::map<QString, Showcase> &showcases()
{
    static const std::map<QString, Showcase> all{
        {QStringLiteral("hud"), {"{}", showHUD}},
        {QStringLiteral("overlay"), {desktopsWorld, showOverlay}},
        {QStringLiteral("overlay-collapsed"),
         {QByteArray(desktopsWorld).replace("\"displays\"", R"("missionControl": {"bar": "collapsed"}, "displays")"),
          showOverlay}},
        {QStringLiteral("editor"),
         {SimulatedMac::sampleWorld(), showEditor, QStringLiteral(":/gallery/demo-layout.json")}},
        {QStringLiteral("settings-general"), {settledWorld, showSettings(SettingsPane::general)}},
        {QStringLiteral("settings-setup"), {newUserWorld, showSettings(SettingsPane::setup)}},
        {QStringLiteral("settings-updates"), {settledWorld, showSettings(SettingsPane::updates)}},
        {QStringLiteral("settings-about"), {settledWorld, showSettings(SettingsPane::about)}},
        {QStringLiteral("welcome"), {newUserWorld, showWelcome}},
    };
    return all;
}

int fail(const QString &message)
{
    QTextStream(stderr) << "tovali-gallery: " << message << '\n';
    return 2;
}

// Saves the window with its frame, or the whole screen, once the window manager has placed it.
void saveScreenshot(Clock &clock, QWidget *window, const QString &file)
{
    clock.callAfter(1500, [window, file] {
        QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
        const QRect frame = window ? window->frameGeometry() : screen->geometry();
        if (!screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file))
            QApplication::exit(fail(QStringLiteral("cannot write ") + file));
        else
            QApplication::quit();
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Listing needs no display.
    if (argc == 2 && QByteArray(argv[1]) == "--list") {
        QTextStream out(stdout);
        for (const auto &[name, showcase] : showcases())
            out << name << '\n';
        return 0;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const auto found = showcases().find(arguments.value(0));
    const bool screenshot = arguments.size() == 3 && arguments[1] == QStringLiteral("--screenshot");
    if ((arguments.size() != 1 && !screenshot) || found == showcases().end())
        return fail(QStringLiteral("usage: tovali-gallery <name> [--screenshot FILE], with a name that "
                                   "tovali-gallery --list prints"));
    const Showcase &showcase = found->second;
    SimulatedMac::Opening opening = SimulatedMac::fromJson(showcase.world, SimClockMode::real);
    if (!opening.mac)
        return fail(opening.error);
    Gallery gallery(*opening.mac);
    if (!showcase.layout.isEmpty()) {
        QDir().mkpath(QFileInfo(gallery.store.fileURL()).path());
        QFile::copy(showcase.layout, gallery.store.fileURL());
    }
    gallery.store.load(gallery.desktops.desktopCount());
    QWidget *window = showcase.show(gallery);
    if (screenshot)
        saveScreenshot(gallery.mac.clock(), window, arguments[2]);
    return app.exec();
}
