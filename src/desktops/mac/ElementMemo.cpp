/*
 * Keeps each process's window and element ids in a compact JSON file and reads them back all or
 * nothing. write turns each process into an object in one list, and read passes the list's entries
 * to readProcess one by one. A single bad entry discards the whole memo, so a caller never gets
 * part of a file. A missing, unreadable or malformed file gives the same empty memo as a file
 * without processes.
 */
#include "desktops/mac/ElementMemo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace {

const QString processesKey = QStringLiteral("processes");
const QString pidKey = QStringLiteral("pid");
const QString bundleKey = QStringLiteral("bundleID");
const QString startedKey = QStringLiteral("started");
const QString elementsKey = QStringLiteral("elements");

// A whole number from 0 to max; JSON numbers are doubles, so larger ones are not exact.
std::optional<qint64> wholeNumber(const QJsonValue &value, double max)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < 0 || number > max)
        return std::nullopt;
    return qint64(number);
}

// Up to here each whole number has a double of its own; 2^53 + 1 already rounds to 2^53.
constexpr double largestExact = 9007199254740992.0; // 2^53

std::optional<std::pair<qint32, ProcessMemo>> readProcess(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const auto pid = wholeNumber(object.value(pidKey), std::numeric_limits<qint32>::max());
    if (!value.isObject() || !pid)
        return std::nullopt;
    ProcessMemo memo;
    // An absent bundle id or start time leaves its field unset, but one of the wrong type, null
    // included, refuses the entry.
    if (const QJsonValue bundle = object.value(bundleKey); !bundle.isUndefined()) {
        if (!bundle.isString())
            return std::nullopt;
        memo.bundleID = bundle.toString();
    }
    if (const QJsonValue started = object.value(startedKey); !started.isUndefined()) {
        const auto time = wholeNumber(started, largestExact);
        if (!time)
            return std::nullopt;
        memo.startTime = *time;
    }
    const QJsonValue elements = object.value(elementsKey);
    if (!elements.isArray())
        return std::nullopt;
    // Each element is a pair of window id and element id: [[12, 345]] maps window 12 to element
    // 345. An empty list is accepted.
    for (const QJsonValue &pair : elements.toArray()) {
        const QJsonArray ids = pair.toArray();
        if (ids.size() != 2)
            return std::nullopt;
        const auto windowID = wholeNumber(ids[0], std::numeric_limits<quint32>::max());
        const auto elementID = wholeNumber(ids[1], largestExact);
        if (!windowID || !elementID)
            return std::nullopt;
        memo.elementIDs.insert(quint32(*windowID), quint64(*elementID));
    }
    return std::pair{qint32(*pid), memo};
}

} // namespace

namespace ElementMemoFile {

ElementMemo read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonValue processes = document.object().value(processesKey);
    if (error.error != QJsonParseError::NoError || !processes.isArray())
        return {};
    ElementMemo memo;
    for (const QJsonValue &entry : processes.toArray()) {
        auto process = readProcess(entry);
        // A process id listed twice refuses the whole file too, rather than letting one entry
        // replace the other.
        if (!process || memo.contains(process->first))
            return {};
        memo.insert(process->first, std::move(process->second));
    }
    return memo;
}

// A returned value is the error text; none means the file was written.
std::optional<QString> write(const QString &path, const ElementMemo &memo)
{
    QJsonArray processes;
    for (auto process = memo.cbegin(); process != memo.cend(); ++process) {
        QJsonObject object{{pidKey, process.key()}};
        if (process->bundleID)
            object.insert(bundleKey, *process->bundleID);
        if (process->startTime)
            object.insert(startedKey, *process->startTime);
        QJsonArray elements;
        for (auto id = process->elementIDs.cbegin(); id != process->elementIDs.cend(); ++id)
            elements.append(QJsonArray{qint64(id.key()), qint64(id.value())});
        object.insert(elementsKey, elements);
        processes.append(object);
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{processesKey, processes}}).toJson(QJsonDocument::Compact);
    // QSaveFile does not create missing folders; if this fails, the open below fails and reports
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The bytes go to a temporary file that replaces the old one only at commit, so a failed or
    // short write leaves the earlier memo in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace ElementMemoFile
