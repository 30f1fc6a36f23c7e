// Shows one of the app's windows on a simulated Mac and stays up, so that
// scripts/screenshots.sh can take its picture under Xvfb:
//   tovali-gallery <name>     tovali-gallery --list
#include "MissionControlBackdrop.h"

#include "app/HUD.h"
#include "app/MissionControlOverlay.h"
#include "app/SetupChecklist.h"
#include "app/SetupChecks.h"
#include "app/WidgetShell.h"
#include "desktops/mac/MacDesktops.h"
#include "model/Store.h"
#include "platform/sim/SimulatedMac.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

#include <functional>
#include <map>

namespace {

// What a showcase builds on: a simulated Mac in real time, its desktops and a layout store
// in a throw-away folder. Objects a showcase makes live as long as the gallery.
struct Gallery {
    explicit Gallery(SimulatedMac &mac) : mac(mac) {}

    SimulatedMac &mac;
    MacDesktops desktops{mac};
    QTemporaryDir home;
    Store store{mac, home.filePath(QStringLiteral("layout.json"))};
    WidgetShell shell;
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
    std::function<void(Gallery &)> show;
};

void showHUD(Gallery &gallery)
{
    gallery.keep(std::make_unique<MissionControlBackdrop>(gallery.mac)).show();
    auto &hud = gallery.keep(std::make_unique<HUD>(gallery.mac.clock()));
    hud.show(QStringLiteral("Project Atlas"), QStringLiteral("Desktop 2"));
}

void showChecklist(Gallery &gallery)
{
    auto &checks = gallery.keep(std::make_unique<SetupChecks>(gallery.mac, gallery.desktops, gallery.store,
                                                              gallery.shell));
    auto &window = gallery.keep(std::make_unique<QWidget>());
    window.setWindowTitle(QStringLiteral("Tovali Settings"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new SetupChecklist(checks));
    window.resize(600, 640);
    window.move(420, 120);
    window.show();
}

void showOverlay(Gallery &gallery)
{
    static const QStringList names{QStringLiteral("Mail & Chat"), QStringLiteral("Project Atlas"),
                                   QStringLiteral("Design Review"), QString(), QStringLiteral("Music")};
    auto &backdrop = gallery.keep(std::make_unique<MissionControlBackdrop>(gallery.mac));
    backdrop.show();
    auto &overlay = gallery.keep(std::make_unique<MissionControlOverlay>(
        gallery.mac,
        [](qint64 number) {
            const QString name = number >= 1 && number <= names.size() ? names[number - 1] : QString();
            return name.isEmpty() ? QStringLiteral("Desktop %1").arg(number) : name;
        },
        [] { return true; }));
    overlay.start();
    gallery.mac.workspace().openApplication(QStringLiteral("/System/Applications/Mission Control.app"), {});
    gallery.mac.clock().callAfter(600, [&backdrop] { backdrop.readDock(); });
}

const QByteArray desktopsWorld = R"({
  "displays": [{"frame": [0, 0, 1440, 900], "spaces": [{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4}, {"id": 5}],
                "current": 2}],
  "processes": [{"pid": 500, "name": "Editor"}, {"pid": 501, "name": "Terminal"}],
  "windows": [{"pid": 500, "title": "atlas — README.md", "spaces": [2], "bounds": [80, 120, 900, 640]},
              {"pid": 501, "title": "~/src/atlas", "spaces": [2], "bounds": [600, 300, 700, 420]},
              {"pid": 500, "title": "notes.md", "spaces": [2], "bounds": [300, 200, 800, 500]}]
})";

const std::map<QString, Showcase> &showcases()
{
    static const std::map<QString, Showcase> all{
        {QStringLiteral("hud"), {"{}", showHUD}},
        {QStringLiteral("checklist"),
         {R"({"accessibilityTrusted": false, "program": {"path": "/Users/me/Downloads/Tovali.app"}})", showChecklist}},
        {QStringLiteral("overlay"), {desktopsWorld, showOverlay}},
        {QStringLiteral("overlay-collapsed"),
         {QByteArray(desktopsWorld).replace("\"displays\"", R"("missionControl": {"bar": "collapsed"}, "displays")"),
          showOverlay}},
    };
    return all;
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
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments().mid(1);
    const auto found = showcases().find(arguments.value(0));
    if (arguments.size() != 1 || found == showcases().end()) {
        err << "usage: tovali-gallery <name>, one of the names tovali-gallery --list prints\n";
        return 2;
    }
    SimulatedMac::Opening opening = SimulatedMac::fromJson(found->second.world, SimClockMode::real);
    if (!opening.mac) {
        err << "tovali-gallery: " << opening.error << '\n';
        return 2;
    }
    Gallery gallery(*opening.mac);
    found->second.show(gallery);
    return app.exec();
}
