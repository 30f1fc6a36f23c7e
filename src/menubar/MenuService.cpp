/*
 * Answers session-bus calls about the status item and its menu by asking AppDelegate each time,
 * and keeps no menu state itself. registerOn() puts the object and the name on the bus. GetItems()
 * and GetStatus() then read the delegate's present values, and its statusItemLookChanged goes out
 * as StatusChanged. Activate() maps an action name back to a MenuAction, looks for it in a freshly
 * built menu and queues the matching entry for perform().
 */
#include "menubar/MenuService.h"

#include "menubar/AppDelegate.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QTimer>

namespace {

// Errors go out under the app's bus name, for example app.tovali.Tovali.Error.NoSuchAction.
const QString errorPrefix = QString::fromLatin1(MenuService::busName) + QStringLiteral(".Error.");

// What a client names each item's action by.
const QList<std::pair<MenuAction, QString>> actionNames = {
    {MenuAction::checkForUpdates, QStringLiteral("check-for-updates")},
    {MenuAction::goToDesktop, QStringLiteral("go-to-desktop")},
    {MenuAction::restoreAll, QStringLiteral("restore-layout")},
    {MenuAction::restoreCurrent, QStringLiteral("restore-this-desktop")},
    {MenuAction::cancelRestore, QStringLiteral("cancel-restore")},
    {MenuAction::renameCurrent, QStringLiteral("rename-this-desktop")},
    {MenuAction::openEditor, QStringLiteral("edit-layout")},
    {MenuAction::captureAll, QStringLiteral("capture-windows")},
    {MenuAction::openSetup, QStringLiteral("open-setup")},
    {MenuAction::openSettings, QStringLiteral("open-settings")},
    {MenuAction::openAbout, QStringLiteral("open-about")},
    {MenuAction::reloadLayout, QStringLiteral("reload-layout")},
    {MenuAction::keepOwnLayout, QStringLiteral("keep-own-layout")},
    {MenuAction::quit, QStringLiteral("quit")},
};

// An action missing from actionNames, such as MenuAction::none, gives an empty string, which
// Activate() turns down as unknown.
QString nameOf(MenuAction action)
{
    for (const auto &[known, name] : actionNames) {
        if (known == action)
            return name;
    }
    return {};
}

std::optional<MenuAction> actionNamed(const QString &name)
{
    for (const auto &[action, known] : actionNames) {
        if (known == name)
            return action;
    }
    return std::nullopt;
}

// Recurses into submenus. "desktop" and "items" are present just where they apply, and a separator
// has no other key, so a client must test for them.
QList<QVariantMap> itemsOf(const QList<MenuEntry> &entries)
{
    QList<QVariantMap> items;
    for (const MenuEntry &entry : entries) {
        if (entry.separator) {
            items.append({{QStringLiteral("separator"), true}});
            continue;
        }
        QVariantMap item{{QStringLiteral("title"), entry.title},
                         {QStringLiteral("enabled"), entry.enabled},
                         {QStringLiteral("checked"), entry.checked},
                         {QStringLiteral("action"), nameOf(entry.action)}};
        if (entry.action == MenuAction::goToDesktop)
            item.insert(QStringLiteral("desktop"), entry.tag);
        if (!entry.submenu.isEmpty())
            item.insert(QStringLiteral("items"), QVariant::fromValue(itemsOf(entry.submenu)));
        items.append(item);
    }
    return items;
}

// The leading space parts a menu-bar title from its symbol; a top bar spaces them itself.
QString barTitle(const StatusLook &look)
{
    return look.title.trimmed();
}

// Searches the top level alone and skips disabled entries; the first match wins. The desktop
// number counts for goToDesktop and is ignored otherwise. Asked for desktop 3, it needs an entry
// that is tagged 3 and also carries goToDesktop, so a row for a desktop not created yet does not
// match.
std::optional<MenuEntry> offered(const QList<MenuEntry> &entries, MenuAction action, qint64 desktop)
{
    for (const MenuEntry &entry : entries) {
        if (entry.enabled && entry.action == action && (action != MenuAction::goToDesktop || entry.tag == desktop))
            return entry;
    }
    return std::nullopt;
}

} // namespace

MenuService::MenuService(AppDelegate &delegate, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
{
    // QtDBus cannot marshal this list type until it is registered, so this has to happen before a
    // client calls GetItems().
    qDBusRegisterMetaType<QList<QVariantMap>>();
    connect(&delegate, &AppDelegate::statusItemLookChanged, this, [this] {
        const StatusLook look = m_delegate.statusItemLook();
        emit StatusChanged(look.symbol, barTitle(look));
    });
}

QString MenuService::registerOn(QDBusConnection bus)
{
    // The object comes before the name, so a client that sees the name appear finds something to
    // call.
    if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableContents))
        return bus.lastError().message();
    // Without queueing, a name already taken is reported at once instead of being waited for.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        QString::fromLatin1(busName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return reply.error().message();
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return QStringLiteral("another program owns the name %1").arg(QString::fromLatin1(busName));
    return {};
}

QList<QVariantMap> MenuService::GetItems()
{
    return itemsOf(m_delegate.menuEntries());
}

// QtDBus sends the return value first and the reference parameter after it, so a client receives
// the symbol, then the title.
QString MenuService::GetStatus(QString &title)
{
    const StatusLook look = m_delegate.statusItemLook();
    title = barTitle(look);
    return look.symbol;
}

void MenuService::Activate(const QString &action, qint64 desktop)
{
    const std::optional<MenuAction> known = actionNamed(action);
    if (!known) {
        sendErrorReply(errorPrefix + QStringLiteral("NoSuchAction"),
                       QStringLiteral("no menu item does “%1”").arg(action));
        return;
    }
    // The client's view of the menu may be old, so the request is checked against entries built
    // now. The match is copied into the timer's lambda, as this list is gone when that runs.
    const QList<MenuEntry> entries = m_delegate.menuEntries();
    const std::optional<MenuEntry> entry = offered(entries, *known, desktop);
    if (!entry && *known == MenuAction::goToDesktop) {
        sendErrorReply(errorPrefix + QStringLiteral("NoSuchDesktop"),
                       QStringLiteral("the menu offers no desktop %1 to go to").arg(desktop));
        return;
    }
    if (!entry) {
        sendErrorReply(errorPrefix + QStringLiteral("NotOffered"),
                       QStringLiteral("the menu does not offer “%1” now").arg(action));
        return;
    }
    // After the reply: the item may ask the user something, and the caller must not wait for
    // the answer.
    QTimer::singleShot(0, &m_delegate, [this, entry = *entry] { m_delegate.perform(entry); });
}
