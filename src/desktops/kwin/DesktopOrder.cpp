/*
 * Matches KWin's desktops to stable numbers and keeps the ids behind them in a JSON file.
 * Remembered ids claim their slots first, then the remaining desktops fill the gaps in KWin's
 * order. The caller passes in what read returned and hands the new ids to write.
 */
#include "desktops/kwin/DesktopOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace DesktopOrder {

QList<KWinDesktop> arrange(const QList<KWinDesktop> &kwinOrder, const QStringList &remembered)
{
    const qsizetype count = kwinOrder.size();
    QList<std::optional<KWinDesktop>> numbered(count);
    QSet<QString> placed;
    for (qsizetype number = 0; number < std::min(count, remembered.size()); ++number) {
        for (const KWinDesktop &desktop : kwinOrder) {
            // An id remembered twice claims only its first slot; the later one stays open for
            // another desktop.
            if (desktop.id == remembered[number] && !placed.contains(desktop.id)) {
                numbered[number] = desktop;
                placed.insert(desktop.id);
            }
        }
    }
    // With KWin's order A, B, C, D and C, X, A remembered, slots 1 and 3 hold C and A. The gaps
    // then take B and D, giving C, B, A, D. Distinct ids leave exactly as many desktops as gaps,
    // so the search stays inside the list.
    auto unplaced = kwinOrder.cbegin();
    QList<KWinDesktop> arranged;
    for (std::optional<KWinDesktop> &slot : numbered) {
        if (!slot) {
            while (placed.contains(unplaced->id))
                ++unplaced;
            slot = *unplaced++;
        }
        arranged.append(*slot);
    }
    return arranged;
}

QStringList read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonValue ids = QJsonDocument::fromJson(file.readAll()).object().value(u"desktops");
    QStringList remembered;
    for (const QJsonValue &id : ids.toArray()) {
        // One bad entry discards the whole list, because skipping it would shift the numbers after
        // it.
        if (!id.isString())
            return {};
        remembered.append(id.toString());
    }
    return remembered;
}

std::optional<QString> write(const QString &path, const QStringList &ids)
{
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray bytes = QJsonDocument(QJsonObject{{"desktops", QJsonArray::fromStringList(ids)}}).toJson();
    QSaveFile file(path);
    // The old file is replaced only at commit, so a failed write leaves it as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace DesktopOrder
