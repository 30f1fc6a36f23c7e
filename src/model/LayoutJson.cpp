/*
 * Converts a layout to JSON bytes and back. Encoding builds nested objects from the records.
 * Decoding walks the same shape with one Reader per JSON object, and all readers of a run write to
 * a single error string. The first problem fills that string; from then on reads yield null and
 * the array loops stop, and decodeLayout throws the partial result away. Records start from their
 * default values, so a key that is missing simply leaves its default in place.
 */
#include "model/LayoutJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Without braces the text is 36 characters long, the length readID insists on.
QString uuidText(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QJsonObject itemObject(const LaunchItem &item)
{
    QJsonObject object{{u"id"_qs, uuidText(item.id)},
                       {u"kind"_qs, kindWord(item.kind)},
                       {u"match"_qs, item.match},
                       {u"target"_qs, item.target}};
    // An item without a bundle id gets no key at all rather than a null or empty one, so absent
    // and empty stay distinct after a round trip.
    if (item.appBundleID)
        object.insert(u"appBundleID"_qs, *item.appBundleID);
    return object;
}

QJsonObject desktopObject(const DesktopConfig &desktop)
{
    QJsonArray items;
    for (const LaunchItem &item : desktop.items)
        items.append(itemObject(item));
    return {{u"id"_qs, uuidText(desktop.id)}, {u"items"_qs, items}, {u"name"_qs, desktop.name}};
}

QJsonObject settingsObject(const AppSettings &s)
{
    return {{u"completedSetup"_qs, s.completedSetup},
            {u"moveMisplacedWindows"_qs, s.moveMisplacedWindows},
            {u"restoreOnLaunch"_qs, s.restoreOnLaunch},
            {u"showHUD"_qs, s.showHUD},
            {u"showMissionControlNames"_qs, s.showMissionControlNames},
            {u"showNameInMenuBar"_qs, s.showNameInMenuBar},
            {u"windowTimeout"_qs, s.windowTimeout}};
}

// Reads one object's fields; the first mismatch is kept as the error, with its place.
class Reader {
public:
    // The error string is held by reference and shared with other readers, so it must outlive
    // them. The place is a prefix that is either empty or ends in a dot.
    Reader(const QJsonObject &object, QString place, QString &error)
        : m_object(object), m_place(std::move(place)), m_error(error)
    {
    }

    // Null when the key is missing or null, or after an error.
    QJsonValue take(const char *key, QJsonValue::Type type, const char *typeName)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull() || !m_error.isEmpty())
            return QJsonValue::Null;
        // Types are not converted: a windowTimeout of "40" in quotes fails with
        // "settings.windowTimeout: expected a number."
        if (value.type() != type) {
            fail(key, QStringLiteral("expected %1").arg(QLatin1String(typeName)));
            return QJsonValue::Null;
        }
        return value;
    }

    void readText(const char *key, QString &out)
    {
        // The output is written only when a string was found, so the caller's default survives a
        // missing key or an earlier error. The flag and number readers work the same way.
        const QJsonValue v = take(key, QJsonValue::String, "a string");
        if (v.isString())
            out = v.toString();
    }
    void readFlag(const char *key, bool &out)
    {
        const QJsonValue v = take(key, QJsonValue::Bool, "true or false");
        if (v.isBool())
            out = v.toBool();
    }
    void readNumber(const char *key, double &out)
    {
        const QJsonValue v = take(key, QJsonValue::Double, "a number");
        if (v.isDouble())
            out = v.toDouble();
    }
    void readID(const char *key, QUuid &out)
    {
        const QJsonValue v = take(key, QJsonValue::String, "a UUID string");
        if (!v.isString())
            return;
        const QString text = v.toString();
        // QUuid also parses a form in braces, 38 characters long; the size test turns that away.
        const QUuid id = text.size() == 36 ? QUuid::fromString(text) : QUuid();
        // Unparsable text comes back as a null id, and so does the all-zero UUID. Comparing the
        // text tells the two apart and lets the latter through.
        if (id.isNull() && text != u"00000000-0000-0000-0000-000000000000")
            fail(key, QStringLiteral("\"%1\" is not a UUID").arg(text));
        else
            out = id;
    }
    QJsonArray array(const char *key)
    {
        // A null value converts to an empty array, so a missing list reads as a list without
        // elements.
        return take(key, QJsonValue::Array, "an array").toArray();
    }
    std::optional<QJsonObject> object(const char *key)
    {
        const QJsonValue v = take(key, QJsonValue::Object, "an object");
        return v.isObject() ? std::optional(v.toObject()) : std::nullopt;
    }
    QString place(const char *key) const { return m_place + QLatin1String(key); }
    bool failed() const { return !m_error.isEmpty(); }
    void fail(const char *key, const QString &why)
    {
        // Later problems never replace the first one, which is the one reported.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: %2.").arg(place(key), why);
    }

private:
    QJsonObject m_object;
    QString m_place;
    QString &m_error;
};

// Each element of an array must be an object; read yields one record per element.
template <typename Record, typename ReadOne>
QList<Record> readObjects(Reader &parent, const char *key, QString &error, ReadOne readOne)
{
    QList<Record> records;
    const QJsonArray array = parent.array(key);
    for (qsizetype i = 0; i < array.size() && error.isEmpty(); ++i) {
        // The place grows with the nesting: the third item of the second desktop is
        // "desktops[1].items[2]", and a bad kind in it is reported at "desktops[1].items[2].kind".
        // Indexes count from 0.
        const QString place = parent.place(key) + QStringLiteral("[%1]").arg(i);
        if (!array[i].isObject()) {
            error = QStringLiteral("%1: expected an object.").arg(place);
            break;
        }
        Reader reader(array[i].toObject(), place + u'.', error);
        // The record is added even if reading it failed; the loop then ends on the error and
        // decodeLayout discards the list.
        records.append(readOne(reader));
    }
    return records;
}

LaunchItem readItem(Reader &r)
{
    // A new LaunchItem already has a fresh UUID, which stays when the file gives no id.
    LaunchItem item;
    r.readID("id", item.id);
    QString kind;
    r.readText("kind", kind);
    // A missing kind leaves the word empty, and that, like an unknown word, becomes open instead
    // of an error.
    item.kind = kindFromWord(kind);
    const QJsonValue bundle = r.take("appBundleID", QJsonValue::String, "a string");
    if (bundle.isString())
        item.appBundleID = bundle.toString();
    r.readText("target", item.target);
    r.readText("match", item.match);
    return item;
}

AppSettings readSettings(Reader &r)
{
    AppSettings s;
    r.readFlag("completedSetup", s.completedSetup);
    r.readFlag("restoreOnLaunch", s.restoreOnLaunch);
    r.readFlag("showHUD", s.showHUD);
    r.readFlag("showNameInMenuBar", s.showNameInMenuBar);
    r.readFlag("showMissionControlNames", s.showMissionControlNames);
    r.readFlag("moveMisplacedWindows", s.moveMisplacedWindows);
    r.readNumber("windowTimeout", s.windowTimeout);
    return s;
}

} // namespace

QByteArray encodeLayout(const LayoutFile &layout)
{
    QJsonArray desktops;
    for (const DesktopConfig &desktop : layout.desktops)
        desktops.append(desktopObject(desktop));
    const QJsonObject top{{u"desktops"_qs, desktops}, {u"settings"_qs, settingsObject(layout.settings)}};
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

LayoutDecoding decodeLayout(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("The data isn't valid JSON (%1 at offset %2).")
                                  .arg(parseError.errorString())
                                  .arg(parseError.offset)};
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("The top level isn't a JSON object.")};

    // Declared before the readers and the lambda that refer to it. The lambda hands the same
    // string to the inner readObjects, so a bad item also ends the loop over desktops.
    QString error;
    LayoutFile layout;
    Reader top(document.object(), QString(), error);
    layout.desktops = readObjects<DesktopConfig>(top, "desktops", error, [&](Reader &r) {
        DesktopConfig desktop;
        r.readID("id", desktop.id);
        r.readText("name", desktop.name);
        desktop.items = readObjects<LaunchItem>(r, "items", error, readItem);
        return desktop;
    });
    // Without a settings object the defaults of AppSettings stay. A value of another type sets the
    // error and skips this block as well.
    if (const auto settings = top.object("settings")) {
        Reader reader(*settings, QStringLiteral("settings."), error);
        layout.settings = readSettings(reader);
    }
    // A single mismatch rejects everything, so a caller never gets a half-read layout.
    if (!error.isEmpty())
        return {std::nullopt, error};
    return {layout, QString()};
}
