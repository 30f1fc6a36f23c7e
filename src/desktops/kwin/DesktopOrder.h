#pragma once

#include "desktops/kwin/KWinPeer.h"

#include <QStringList>

#include <optional>

// Which KWin desktop is Tovali's desktop N. KWin's ids outlive a drag in the pager, so the
// desktop each number was last matched with stays that number wherever it moved; numbers
// whose desktop is unknown (the first run, a login that made new ids, a desktop removed) take
// the other desktops in KWin's order.
namespace DesktopOrder {

// KWin's desktops renumbered by the remembered ids, one per number from 1.
QList<KWinDesktop> arrange(const QList<KWinDesktop> &kwinOrder, const QStringList &remembered);

// The remembered ids, kept between runs in a small file: empty when it is missing or not in
// the expected form.
QStringList read(const QString &path);
// Writes atomically; returns why it failed, or nothing.
std::optional<QString> write(const QString &path, const QStringList &ids);

} // namespace DesktopOrder
