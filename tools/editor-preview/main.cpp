// The layout editor on the simulated Mac's sample world, with a copy of a layout file, so
// that it can be looked at without the menu-bar app:
//
//   tovali-editor-preview [--layout FILE] [--desktop N] [--open K] [--screenshot PNG]
//
// --desktop picks desktop N in the sidebar, --open opens the K-th item of it, and
// --screenshot saves the window with its frame once it has settled, then quits.

#include "desktops/mac/MacDesktops.h"
#include "model/Store.h"
#include "platform/sim/SimulatedMac.h"
#include "restore/Restorer.h"
#include "windows/EditorWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QListView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "tovali-editor-preview: " << message << '\n';
    return 2;
}

// Picks the desktop and opens an item the way a user would: in the sidebar, then on the row.
void arrange(EditorWindow &window, int desktop, int item)
{
    auto *list = window.findChild<QListView *>(QStringLiteral("desktopList"));
    if (desktop > 0 && list && desktop <= list->model()->rowCount())
        list->setCurrentIndex(list->model()->index(desktop - 1, 0));
    const auto rows = window.findChildren<QWidget *>(QStringLiteral("itemRow"));
    if (item > 0 && item <= rows.size()) {
        if (auto *disclosure = rows[item - 1]->findChild<QToolButton *>(QStringLiteral("disclosure")))
            disclosure->click();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOptions({{"layout", "The layout file to show (a copy is edited).", "file"},
                        {"desktop", "The desktop to pick, counted from 1.", "number"},
                        {"open", "The item of that desktop to open, counted from 1.", "number"},
                        {"screenshot", "Save the window to this PNG file and quit.", "file"}});
    options.process(app);

    SimulatedMac::Opening opening = SimulatedMac::fromJson(SimulatedMac::sampleWorld(), SimClockMode::real);
    if (!opening.mac)
        return fail(opening.error);
    SimulatedMac &mac = *opening.mac;
    MacDesktops desktops(mac);

    QTemporaryDir folder;
    const QString layoutFile = folder.filePath(QStringLiteral("layout.json"));
    if (options.isSet("layout") && !QFile::copy(options.value("layout"), layoutFile))
        return fail(QStringLiteral("cannot read ") + options.value("layout"));
    Store store(mac, layoutFile);
    store.load(desktops.desktopCount());
    Restorer restorer(mac, desktops, store);

    EditorWindow window({mac, desktops, store, restorer, {}, nullptr});
    window.show();
    arrange(window, options.value("desktop").toInt(), options.value("open").toInt());

    if (options.isSet("screenshot")) {
        // Time for the window manager to frame and place the window.
        mac.clock().callAfter(1500, [&] {
            const QRect frame = window.frameGeometry();
            const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            if (!shot.save(options.value("screenshot")))
                QApplication::exit(fail(QStringLiteral("cannot write ") + options.value("screenshot")));
            else
                QApplication::quit();
        });
    }
    return app.exec();
}
