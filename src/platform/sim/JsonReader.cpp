/*
 * Turns JSON values into typed C++ values, recording a readable problem instead of stopping at bad
 * input. The readers look a key up, leave quietly when it is undefined, check the type strictly
 * and only then assign, so a refused value never changes its target. An explicit null is not an
 * absent key and counts as a wrong type. Problems meet in one shared error text, so a caller can
 * read many fields in a row and ask ok() once at the end. The conversion to variants stands apart:
 * it reports nothing and takes any value.
 */
#include "platform/sim/JsonReader.h"

#include <cmath>

namespace sim {

namespace {

// Supplies the "found ..." end of an error. Undefined reads as "nothing", which is what an index
// past the end of a list yields.
QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// JSON numbers are read as doubles, so 5.0 counts as the integer 5 while 5.5 does not.
std::optional<qint64> integral(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound stays below the qint64 maximum of about 9.22e18, so the cast that follows cannot
    // overflow.
    if (std::trunc(number) != number || std::abs(number) > 9.0e18)
        return std::nullopt;
    return qint64(number);
}

} // namespace

// Later problems are dropped, since they may only follow from the first. An empty m_error means
// success, so the text built here must never be empty.
void JsonReader::fail(const QString &path, const QString &expected, const QJsonValue &found)
{
    if (m_error.isEmpty())
        m_error = path + QStringLiteral(": expected ") + expected + QStringLiteral(", found ") +
                  describe(found);
}

void JsonReader::text(const QJsonObject &object, const QString &key, const QString &path,
                      QString &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return;
    if (!value.isString())
        return fail(join(path, key), QStringLiteral("text"), value);
    out = value.toString();
}

// Lets a caller that starts with an empty optional tell an absent key (still none) from an empty
// text (set to "").
void JsonReader::text(const QJsonObject &object, const QString &key, const QString &path,
                      std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return;
    if (!value.isString())
        return fail(join(path, key), QStringLiteral("text"), value);
    out = value.toString();
}

// Nothing is converted: 1 and "true" are both refused.
void JsonReader::flag(const QJsonObject &object, const QString &key, const QString &path, bool &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return;
    if (!value.isBool())
        return fail(join(path, key), QStringLiteral("true or false"), value);
    out = value.toBool();
}

void JsonReader::integer(const QJsonObject &object, const QString &key, const QString &path,
                         qint64 &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return;
    if (auto number = integral(value))
        out = *number;
    else
        fail(join(path, key), QStringLiteral("an integer"), value);
}

// Two different messages: with a limit of 100, 1.5 is "an integer" expected, while 150 names the
// range. A whole number too large for qint64, such as 1e19, also gets the range message, which is
// why whole is tested apart from integral().
void JsonReader::integer(const QJsonObject &object, const QString &key, const QString &path,
                         qint64 &out, qint64 limit)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return;
    const bool whole = value.isDouble() && std::trunc(value.toDouble()) == value.toDouble();
    const auto number = integral(value);
    if (!whole)
        fail(join(path, key), QStringLiteral("an integer"), value);
    else if (!number || *number < -limit || *number > limit)
        fail(join(path, key), QStringLiteral("an integer from -%1 to %1").arg(limit), value);
    else
        out = *number;
}

// None means either absent or refused; only the error tells which. The sign is checked before the
// cast to unsigned, where -1 would become a huge number.
std::optional<quint64> JsonReader::countValue(const QJsonValue &value, const QString &path,
                                              quint64 max)
{
    if (value.isUndefined())
        return std::nullopt;
    const auto number = integral(value);
    if (!number || *number < 0 || quint64(*number) > max) {
        fail(path, QStringLiteral("a whole number from 0 to ") + QString::number(max), value);
        return std::nullopt;
    }
    return quint64(*number);
}

// Position may be negative, size may not: [-50, 0, 300, 0] is accepted, [0, 0, -1, 20] is refused.
void JsonReader::rect(const QJsonObject &object, const QString &key, const QString &path,
                      QRectF &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return;
    const QJsonArray numbers = value.toArray();
    const bool fourNumbers = value.isArray() && numbers.size() == 4 &&
                             std::all_of(numbers.begin(), numbers.end(),
                                         [](const QJsonValue &n) { return n.isDouble(); });
    // The count is tested first, so the indexes 2 and 3 are read only when they exist.
    if (!fourNumbers || numbers[2].toDouble() < 0 || numbers[3].toDouble() < 0)
        return fail(join(path, key), QStringLiteral("[x, y, width, height]"), value);
    out = QRectF(numbers[0].toDouble(), numbers[1].toDouble(), numbers[2].toDouble(),
                 numbers[3].toDouble());
}

// All or nothing: one entry that is not text leaves the old list intact. An empty list is valid
// and clears the target, unlike an absent key.
void JsonReader::textList(const QJsonObject &object, const QString &key, const QString &path,
                          QStringList &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return;
    const QJsonArray items = value.toArray();
    if (!value.isArray() || !std::all_of(items.begin(), items.end(),
                                         [](const QJsonValue &item) { return item.isString(); }))
        return fail(join(path, key), QStringLiteral("a list of texts"), value);
    out.clear();
    for (const QJsonValue &item : items)
        out.append(item.toString());
}

// Both an absent key and a wrong type give an empty list; only the latter sets the error.
QJsonArray JsonReader::list(const QJsonObject &object, const QString &key, const QString &path)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return {};
    if (!value.isArray()) {
        fail(join(path, key), QStringLiteral("a list"), value);
        return {};
    }
    return value.toArray();
}

// After a problem the caller gets an empty object and can read on, as its keys then all count as
// absent.
QJsonObject JsonReader::entry(const QJsonArray &list, qsizetype index, const QString &path)
{
    const QJsonValue value = list.at(index);
    if (!value.isObject()) {
        fail(at(path, index), QStringLiteral("an object"), value);
        return {};
    }
    return value.toObject();
}

QJsonObject JsonReader::object(const QJsonObject &object, const QString &key, const QString &path)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return {};
    if (!value.isObject()) {
        fail(join(path, key), QStringLiteral("an object"), value);
        return {};
    }
    return value.toObject();
}

// Works down through lists and objects. 5 and 5.0 become qint64, while 1.5 and 1e19 stay double.
QVariant jsonToVariant(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        if (auto number = integral(value))
            return QVariant::fromValue<qint64>(*number);
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList items;
        // A null entry becomes an invalid variant but keeps its place, so the positions of later
        // entries do not shift.
        for (const QJsonValue &item : value.toArray())
            items.append(jsonToVariant(item));
        return items;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), jsonToVariant(it.value()));
        return map;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and undefined both end as an invalid variant.
    return {};
}

} // namespace sim
