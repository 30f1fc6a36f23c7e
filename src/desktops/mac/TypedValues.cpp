/*
 * Reads a QVariant by its stored type and refuses what QVariant itself would convert. Three type
 * tests sort the numbers into signed, unsigned and floating; integer(), unsignedInteger() and
 * number() build on them, and rect() on map() and number(). An empty optional is the one sign of
 * failure.
 */
#include "desktops/mac/TypedValues.h"

#include "platform/mac/WindowServer.h"

#include <cmath>
#include <limits>

namespace TypedValues {

namespace {

// Bool is in neither this list nor the unsigned one, which is what keeps true from reading as 1.
bool isSignedIntegral(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

bool isUnsignedIntegral(int type)
{
    switch (type) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(int type) { return type == QMetaType::Double || type == QMetaType::Float; }

} // namespace

std::optional<qint64> integer(const QVariant &value)
{
    const int type = value.typeId();
    if (isSignedIntegral(type))
        return value.toLongLong();
    if (isUnsignedIntegral(type)) {
        const qulonglong unsignedValue = value.toULongLong();
        // The cast below would wrap such a value to a negative number: 2^63 would come out as
        // -2^63.
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    if (isFloating(type)) {
        // 3.0 gives 3 and 3.5 gives none. NaN fails the equality, and the infinities fail the
        // range.
        const double floating = value.toDouble();
        // -2^63 converts exactly; 2^63 is already out of range.
        if (std::trunc(floating) == floating && floating >= -9223372036854775808.0
            && floating < 9223372036854775808.0)
            return qint64(floating);
    }
    return std::nullopt;
}

std::optional<quint64> unsignedInteger(const QVariant &value)
{
    // Unsigned types must be taken before integer(), which refuses values above 2^63 - 1.
    if (isUnsignedIntegral(value.typeId()))
        return value.toULongLong();
    // Signed and floating values come this way, so a double is held to the range below 2^63.
    const auto signedValue = integer(value);
    if (signedValue && *signedValue >= 0)
        return quint64(*signedValue);
    return std::nullopt;
}

std::optional<double> number(const QVariant &value)
{
    const int type = value.typeId();
    // Integers beyond 2^53 may be rounded to the nearest double.
    if (isSignedIntegral(type) || isUnsignedIntegral(type) || isFloating(type))
        return value.toDouble();
    return std::nullopt;
}

std::optional<QString> text(const QVariant &value)
{
    // The type test comes first because toString() would turn a number into text as well.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<QVariantMap> map(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    return std::nullopt;
}

std::optional<QVariantList> list(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    return std::nullopt;
}

std::optional<QRectF> rect(const QVariant &value)
{
    // A missing key yields an invalid QVariant, which number() refuses, so a partial map gives no
    // rectangle. Sizes are not checked: zero and negative ones pass through.
    const auto fields = map(value);
    if (!fields)
        return std::nullopt;
    const auto x = number(fields->value(WindowKey::x));
    const auto y = number(fields->value(WindowKey::y));
    const auto width = number(fields->value(WindowKey::width));
    const auto height = number(fields->value(WindowKey::height));
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QRectF(*x, *y, *width, *height);
}

} // namespace TypedValues
