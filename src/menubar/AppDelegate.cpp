/*
 * Ties the menu bar app together: it owns the tray icon and its menu, turns menu choices into
 * calls on the store, the restorer, the updater and the desktop system, and opens the app's
 * windows. applicationDidFinishLaunching comes first, as it makes the tray icon and connects the
 * signals that lead to updateStatusItem and spaceChanged. The menu is rebuilt whenever it is about
 * to show, and a chosen entry comes back through perform. Restores run as coroutines whose
 * progress and outcome share one HUD with the desktop name shown on a switch; m_outcomeShownUntil
 * helps to decide which of them stays.
 */
#include "menubar/AppDelegate.h"

#include "app/AppShell.h"
#include "app/Updater.h"
#include "core/Clock.h"
#include "core/Console.h"
#include "desktops/DesktopSystem.h"
#include "desktops/mac/MissionControlThumbnails.h"
#include "matching/Capture.h"
#include "menubar/TrayIcon.h"
#include "model/Store.h"
#include "panels/MissionControlOverlay.h"
#include "platform/Platform.h"
#include "restore/Restorer.h"
#include "windows/EditorWindow.h"
#include "windows/SettingsWindow.h"
#include "windows/WelcomeWindow.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

// Qt maps "Ctrl" to the Command key on macOS. The key "s" gives "Ctrl+S", and an empty key gives
// no shortcut.
QKeySequence commandKey(const QString &key)
{
    return key.isEmpty() ? QKeySequence() : QKeySequence(QStringLiteral("Ctrl+") + key.toUpper());
}

// Menu titles hold the user's names and report lines: an "&" in them is text, not the mark of
// a keyboard accelerator.
QString menuText(const QString &title)
{
    // replace works in place, so it runs on a copy. "R&D" becomes "R&&D", which Qt draws with a
    // single "&".
    return QString(title).replace(u'&', QStringLiteral("&&"));
}

} // namespace

AppDelegate::AppDelegate(AppServices services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_hud(services.platform.clock())
    , m_setupChecks(services.platform, services.desktops, services.store, services.shell)
    , m_names(services.store, services.desktops)
    , m_windows(services.desktops.tilesWindows() ? AppWindows::Placement::floatingOverTiles
                                                 : AppWindows::Placement::stacked)
{
    m_hud.setSystemPanel(services.desktops.namePanel());
}

// Defined where the types held by the smart pointers are complete, which std::unique_ptr needs to
// delete them.
AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(const QStringList &arguments)
{
    Store &store = m_services.store;
    // Comes before adoptSystemDesktopNames, which can only name desktops that the layout already
    // has.
    store.ensureLayoutDesktops(m_services.desktops.desktopCount());
    // Until setup is completed this runs at each launch, and it changes nothing once a layout
    // desktop has a name.
    if (!store.settings().completedSetup)
        adoptSystemDesktopNames();
    // Commands run from a shell, editors and sync tools write the file while the app runs.
    store.watchFile();

    m_tray = std::make_unique<TrayIcon>(m_menu);
    // The menu is filled at the moment it opens, so changes in between need no refresh of its
    // entries.
    connect(&m_menu, &QMenu::aboutToShow, this, &AppDelegate::menuNeedsUpdate);
    // A panel started with the session may put up its tray after the app; the icon moves in
    // when it does, so only a tray still missing a while later is worth a word. GNOME's top bar
    // shows the menu through our extension.
    m_services.platform.clock().callAfter(trayGraceMs, [topBar = m_setupChecks.state().needsShellExtension] {
        // topBar was read at launch, while the tray is looked for now, after the delay.
        if (!TrayIcon::isAvailable() && !topBar)
            Console::printError(QStringLiteral("tovali: this desktop has no system tray, so the menu is not "
                                               "shown; the name panel and restores still work, and "
                                               "“tovali --show layout” opens the editor"));
    });
    updateStatusItem();
    m_tray->show();

    connect(&m_services.desktops, &DesktopSystem::activeDesktopChanged, this, &AppDelegate::spaceChanged);
    // Queued, so the update runs from the event loop once the code that changed the store has
    // returned, not in the middle of that change.
    for (const auto signal : {&Store::desktopsChanged, &Store::settingsChanged})
        connect(&store, signal, this, &AppDelegate::updateStatusItem, Qt::QueuedConnection);
    connect(&m_services.updater, &Updater::pendingVersionChanged, this, &AppDelegate::updateStatusItem,
            Qt::QueuedConnection);
    // The QPointer turns null when this object is destroyed, so a restorer that lives longer
    // doesn't call into it.
    m_services.restorer.onProgress = [self = QPointer(this)](const std::optional<QString> &text) {
        if (self)
            self->progress(text);
    };

    if (m_services.mac) {
        m_thumbnails = std::make_unique<MissionControlThumbnails>(*m_services.mac);
        // The thumbnails are made first because the overlay is built on them. Both lambdas ask the
        // store when they are called, so a new name or a changed setting needs no message to the
        // overlay.
        m_overlay = std::make_unique<MissionControlOverlay>(
            m_services.platform.clock(), *m_thumbnails,
            [&store](qint64 number) { return store.desktopName(number); },
            [&store] { return store.settings().showMissionControlNames; });
        m_overlay->start();
    }
    m_services.updater.start();

    // At most one thing follows the launch: the requested window, else the welcome window, else
    // the automatic restore. The first two keep that restore from starting.
    if (const auto window = requestedWindow(arguments)) {
        showRequested(*window);
        return;
    }
    if (needsWelcome()) {
        showWelcome();
        return;
    }
    if (store.settings().restoreOnLaunch)
        restoreAfterLaunch();
}

std::optional<QString> AppDelegate::requestedWindow(const QStringList &arguments)
{
    const qsizetype show = arguments.indexOf(QStringLiteral("--show"));
    // "--show" as the last argument has no value and counts as no request. Only its first
    // occurrence is looked at.
    if (show < 0 || show + 1 >= arguments.size())
        return std::nullopt;
    return arguments[show + 1];
}

void AppDelegate::applicationWillTerminate()
{
    // A failure is not reported here; quit saves beforehand and asks the user while leaving can
    // still be cancelled.
    m_services.store.save();
}

void AppDelegate::handleRequest(const std::optional<QString> &window)
{
    if (window)
        showRequested(*window);
    else
        openEditor();
}

void AppDelegate::goToDesktop(qint64 number)
{
    m_services.desktops.switchToDesktop(number);
}

void AppDelegate::restoreAll()
{
    // The task is not awaited: a QCoro task starts at once and goes on after the returned object
    // is dropped, so this call returns when the restore first waits.
    runRestore(std::nullopt);
}

void AppDelegate::restoreCurrent()
{
    // To runRestore, none means the whole layout, so an unknown current desktop must not be passed
    // on.
    if (const auto current = currentDesktop())
        runRestore(*current);
}

void AppDelegate::cancelRestore()
{
    // Only raises a flag; nothing here waits for the restore to stop.
    m_services.restorer.cancelRequested = true;
}

void AppDelegate::renameCurrent()
{
    const auto number = currentDesktop();
    if (!number)
        return;
    Store &store = m_services.store;
    // Desktop numbers start at 1 and the list at 0. This has to come before the entry at *number -
    // 1 is read for the dialog.
    store.ensureLayoutDesktops(*number);
    const std::optional<QString> name = m_services.shell.askText(
        {QStringLiteral("Name Desktop ") + QString::number(*number), store.desktops()[*number - 1].name,
         QStringLiteral("Save"), QStringLiteral("Cancel")});
    if (!name)
        return;
    // Kept as typed: the shown name trims it, and a blank one shows "Desktop N".
    QList<DesktopConfig> desktops = store.desktops();
    // The list is copied after the dialog has closed, so a change made to the store while it was
    // open isn't overwritten with an older list.
    desktops[*number - 1].name = *name;
    store.setDesktops(desktops);
}

void AppDelegate::captureAll()
{
    // Leads to the setup pane instead; the capture doesn't resume by itself and has to be chosen
    // again.
    if (!m_services.desktops.isTrusted()) {
        openSetup();
        return;
    }
    const int choice = m_services.shell.ask(
        {QStringLiteral("Capture open windows?"),
         QStringLiteral("Tovali will look at the windows on each desktop and add them to your layout. "
                        "Desktop names are kept.\n\nAfterwards, check the result in Edit Layout. Some apps "
                        "only expose a window title, so you may want to point those at a folder or file."),
         {QStringLiteral("Replace Items"), QStringLiteral("Add to Existing"), QStringLiteral("Cancel")}});
    // The answer is the index of the button. Cancel, or any other answer than the first two,
    // leaves the layout untouched, and the windows are not looked at before this point.
    if (choice != 0 && choice != 1)
        return;
    m_services.store.applyCapture(captureWindows(m_services.platform, m_services.desktops), choice == 0);
    openEditor();
}

void AppDelegate::checkForUpdates()
{
    m_services.updater.checkNow();
}

void AppDelegate::quit()
{
    if (const auto failure = m_services.store.save()) {
        // The changes since the last save exist only in memory: quitting would lose them.
        const int choice = m_services.shell.ask(
            {QStringLiteral("Tovali couldn't save your layout"),
             *failure + QStringLiteral("\n\nIf you quit now, the changes since the last save are lost."),
             {QStringLiteral("Quit Anyway"), QStringLiteral("Cancel")},
             1});
        // Index 0 is "Quit Anyway"; any other answer keeps the app running with its unsaved
        // changes still in memory.
        if (choice != 0)
            return;
    }
    m_services.shell.quit();
}

// Gathers everything the menu depends on into one struct, so that statusMenuEntries can build the
// entries without being handed the services.
QList<MenuEntry> AppDelegate::menuEntries() const
{
    const Store &store = m_services.store;
    DesktopSystem &desktops = m_services.desktops;
    StatusMenuFacts facts;
    facts.pendingVersion = m_services.updater.pendingVersion();
    facts.loadError = store.loadError();
    facts.saveError = store.saveError();
    // The menu gets the bare file name, without its folder; with no conflict the field keeps its
    // default.
    if (store.fileConflict())
        facts.conflictFile = QFileInfo(store.fileURL()).fileName();
    facts.existingDesktops = desktops.desktopCount();
    facts.layoutDesktops = store.desktops().size();
    facts.desktopName = [&store](qint64 number) { return store.desktopName(number); };
    facts.currentDesktop = currentDesktop();
    facts.restoring = m_services.restorer.isRunning();
    facts.report = m_services.restorer.report();
    // The conditions are read afresh at every opening.
    const SetupState setup = m_setupChecks.read();
    facts.inApplications = setup.inApplications;
    facts.trusted = setup.accessibility;
    facts.needsShellExtension = setup.needsShellExtension;
    // Inverted: the setup state tells whether the order is fixed, the menu whether desktops get
    // reordered.
    facts.reordersDesktops = !setup.fixedDesktopOrder;
    facts.shortcutsAvailable = setup.desktopShortcuts;
    facts.canCheckForUpdates = m_services.updater.canCheckForUpdates();
    return statusMenuEntries(facts);
}

void AppDelegate::menuNeedsUpdate()
{
    // Read once, so that the trace and the menu built below show the same entries.
    const QList<MenuEntry> entries = menuEntries();
    Console::trace(QStringLiteral("menu: ") + menuTrace(entries));
    // Without this, each opening would append the entries once more.
    m_menu.clear();
    // A std::function with a declared type, because the lambda calls itself to fill submenus.
    const std::function<void(QMenu &, const QList<MenuEntry> &)> fill = [&](QMenu &menu,
                                                                             const QList<MenuEntry> &items) {
        for (const MenuEntry &entry : items) {
            if (entry.separator) {
                menu.addSeparator();
                continue;
            }
            if (!entry.submenu.isEmpty()) {
                fill(*menu.addMenu(menuText(entry.title)), entry.submenu);
                continue;
            }
            QAction *action = menu.addAction(menuText(entry.title));
            action->setEnabled(entry.enabled);
            // Checkable only when checked, so the other entries show no empty box.
            action->setCheckable(entry.checked);
            action->setChecked(entry.checked);
            action->setShortcut(commandKey(entry.key));
            // The entry is captured by value, since the list it comes from is gone by the time the
            // user clicks.
            connect(action, &QAction::triggered, this, [this, entry] { perform(entry); });
        }
    };
    fill(m_menu, entries);
}

void AppDelegate::perform(const MenuEntry &entry)
{
    // Without a default branch the compiler can warn when an action is added to the enum but not
    // handled here.
    switch (entry.action) {
    case MenuAction::none:
        break;
    case MenuAction::checkForUpdates:
        checkForUpdates();
        break;
    case MenuAction::goToDesktop:
        // For this action the tag holds the desktop number.
        goToDesktop(entry.tag);
        break;
    case MenuAction::restoreAll:
        restoreAll();
        break;
    case MenuAction::restoreCurrent:
        restoreCurrent();
        break;
    case MenuAction::cancelRestore:
        cancelRestore();
        break;
    case MenuAction::renameCurrent:
        renameCurrent();
        break;
    case MenuAction::openEditor:
        openEditor();
        break;
    case MenuAction::captureAll:
        captureAll();
        break;
    case MenuAction::openSetup:
        openSetup();
        break;
    case MenuAction::openSettings:
        openSettings();
        break;
    case MenuAction::openAbout:
        openAbout();
        break;
    case MenuAction::reloadLayout:
        m_services.store.reloadFile();
        break;
    case MenuAction::keepOwnLayout:
        m_services.store.keepOwnVersion();
        break;
    case MenuAction::quit:
        quit();
        break;
    }
}

void AppDelegate::updateStatusItem()
{
    // There is nothing to draw on before applicationDidFinishLaunching has made the tray icon.
    if (!m_tray)
        return;
    const Store &store = m_services.store;
    const std::optional<qint64> current = currentDesktop();
    const StatusLook look = statusLook({m_services.restorer.isRunning(),
                                        m_services.updater.pendingVersion().has_value(),
                                        store.settings().showNameInMenuBar, current,
                                        current ? store.desktopName(*current) : QString()});
    Console::trace(QStringLiteral("status: %1 \"%2\"").arg(look.symbol, look.title));
    m_tray->setLook(look, current);
    // The tray is given the look and the desktop number on each call, but the signal goes out only
    // when the look differs from the last one.
    if (look == m_look)
        return;
    m_look = look;
    emit statusItemLookChanged();
}

// A first run keeps the names the user already gave their desktops, where the layout has none.
void AppDelegate::adoptSystemDesktopNames()
{
    Store &store = m_services.store;
    const QStringList layoutNames = layoutDesktopNames(store);
    // A single name in the layout is enough to leave all desktops alone, so the user's own names
    // aren't mixed with the system's.
    if (std::any_of(layoutNames.begin(), layoutNames.end(), [](const QString &name) { return !name.isEmpty(); }))
        return;
    const QStringList systemNames = m_services.desktops.desktopNames();
    QList<DesktopConfig> desktops = store.desktops();
    bool adopted = false;
    // The lists may differ in length, and surplus entries on either side are passed over. With the
    // system names "Mail" and " ", only the first desktop gets a name.
    for (qsizetype i = 0; i < std::min(desktops.size(), systemNames.size()); ++i) {
        if (systemNames[i].trimmed().isEmpty())
            continue;
        desktops[i].name = systemNames[i];
        adopted = true;
    }
    // Leaves the store untouched when there was nothing to take over.
    if (adopted)
        store.setDesktops(desktops);
}

void AppDelegate::spaceChanged(DesktopChange change)
{
    // Comes before the checks that may end the method, because the status item follows the current
    // desktop even when no HUD is shown.
    updateStatusItem();
    const std::optional<qint64> current = currentDesktop();
    // While a restore runs, the HUD belongs to its progress text.
    if (!m_services.store.settings().showHUD || m_services.restorer.isRunning() || !current)
        return;
    // A restore's own switch, reported after it ended, leaves its outcome on screen.
    if (change == DesktopChange::requested && m_services.platform.clock().now() < m_outcomeShownUntil)
        return;
    // A change that was not requested gets here even while an outcome is on screen, and replaces
    // it.
    m_hud.show(m_services.store.desktopName(*current), QStringLiteral("Desktop ") + QString::number(*current));
    m_hud.scheduleHide(spaceChangeHUDMs);
}

void AppDelegate::progress(const std::optional<QString> &text)
{
    if (text) {
        // An earlier message may have left a hide pending, which would take the progress text down
        // in the middle of a restore.
        m_hud.cancelHide();
        // Hands off the mouse only where the restore moves windows with it.
        const QString handsOff = m_services.desktops.words().restoreDrivesTheMouse
                                     ? QStringLiteral("\nHands off the mouse for a moment")
                                     : QString();
        m_hud.show(QStringLiteral("Restoring layout"), *text + handsOff);
    } else {
        // No text means no progress to show; runRestore puts up the outcome itself.
        m_hud.hide();
    }
    updateStatusItem();
}

// The desktop is taken by value because a coroutine goes on after its caller has returned, when a
// reference could dangle.
QCoro::Task<> AppDelegate::runRestore(std::optional<qint64> onlyDesktop)
{
    // A second restore does nothing; its outcome must not be shown for the running one's.
    if (m_services.restorer.isRunning())
        co_return;
    // The event loop runs on during the wait, so menu choices and desktop changes can arrive
    // meanwhile. That is why this method and spaceChanged ask isRunning.
    co_await m_services.restorer.restore(onlyDesktop);
    // The look depends on isRunning, so it is worked out again once the restore has returned.
    updateStatusItem();
    const QList<ReportLine> problems = m_services.restorer.problems();
    if (!problems.isEmpty()) {
        const qsizetype count = problems.size();
        // One problem gives "Restored with 1 issue", three give "Restored with 3 issues". Only the
        // first problem is spelled out.
        m_hud.show(QStringLiteral("Restored with %1 issue%2").arg(count).arg(count == 1 ? "" : "s"),
                   problems.first().text);
        showOutcome(problemRestoreHUDMs);
    } else {
        // If the current desktop is unknown, the name of desktop 1 is shown.
        m_hud.show(QStringLiteral("Layout restored"), m_services.store.desktopName(currentDesktop().value_or(1)));
        showOutcome(cleanRestoreHUDMs);
    }
}

// The hide timer and the time stamp get the same length, so spaceChanged spares the outcome for as
// long as it is due on screen. With forMs 5000 at clock time 20000, the guard ends at 25000.
void AppDelegate::showOutcome(qint64 forMs)
{
    m_hud.scheduleHide(forMs);
    m_outcomeShownUntil = m_services.platform.clock().now() + forMs;
}

QCoro::Task<> AppDelegate::restoreAfterLaunch()
{
    co_await m_services.platform.clock().sleep(restoreOnLaunchDelayMs);
    // The user may have started a restore during the delay; if it is still running, runRestore
    // returns without doing anything.
    co_await runRestore(std::nullopt);
}

void AppDelegate::openEditor()
{
    // Repeated from the launch, as desktops may have been added since.
    m_services.store.ensureLayoutDesktops(m_services.desktops.desktopCount());
    m_windows.show({EditorWindow::key, EditorWindow::title, EditorWindow::contentSize, true, [this] {
                        // The editor gets a callback for restores, so they take the same path as
                        // the menu's, with the isRunning check and the outcome in the HUD.
                        return new EditorWindow({m_services.platform, m_services.desktops, m_services.store,
                                                 m_services.restorer,
                                                 [this](qint64 number) { runRestore(number); }});
                    }});
}

bool AppDelegate::needsWelcome()
{
    const SetupState setup = m_setupChecks.read();
    // A completed setup is not enough: a permission withdrawn later, or an app moved out of place,
    // brings the welcome window back at the next launch.
    return !m_services.store.settings().completedSetup || !setup.accessibility || !setup.inApplications;
}

std::optional<qint64> AppDelegate::currentDesktop() const
{
    return m_services.desktops.currentDesktopNumber();
}

void AppDelegate::openSettings()
{
    m_windows.show({SettingsWindow::key, SettingsWindow::title, SettingsWindow::contentSize, true, [this] {
                        return new SettingsWindow({m_services.platform, m_services.store, m_setupChecks,
                                                   m_services.updater, m_settingsNavigation,
                                                   [this] { openEditor(); }, {}, m_services.desktops.words()});
                    }});
}

void AppDelegate::openSetup()
{
    // Set before the window is opened, so that it comes up on this pane; openSettings hands the
    // same navigation object to the window.
    m_settingsNavigation.setPane(SettingsPane::setup);
    openSettings();
}

void AppDelegate::openAbout()
{
    m_settingsNavigation.setPane(SettingsPane::about);
    openSettings();
}

void AppDelegate::showWelcome()
{
    // The window records that setup was seen and closes itself before it calls any of these.
    m_windows.show({WelcomeWindow::key, WelcomeWindow::title, WelcomeWindow::contentSize, false, [this] {
                        return new WelcomeWindow({m_services.store, m_setupChecks, [this] { captureAll(); },
                                                  [this] { openEditor(); }, {}, m_services.desktops.words()});
                    }});
}

// Serves both the launch argument and handleRequest. "welcome" and "layout" are windows of their
// own and are tested before the names of settings panes.
void AppDelegate::showRequested(const QString &window)
{
    if (window == u"welcome") {
        showWelcome();
        return;
    }
    if (window == u"layout") {
        openEditor();
        return;
    }
    // A name that is no pane opens the settings where they were.
    if (const auto pane = settingsPaneNamed(window))
        m_settingsNavigation.setPane(*pane);
    openSettings();
}
