#pragma once

#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Strict readers for the values the window server and the preference domains hand out:
// a value of another type counts as missing.
namespace TypedValues {

// An integer: any integral type, or a floating number holding a whole value (a number is
// one type there, whatever its storage). Booleans and texts are not integers.
std::optional<qint64> integer(const QVariant &value);
// A non-negative integer, up to the whole unsigned 64-bit range of unsigned types.
std::optional<quint64> unsignedInteger(const QVariant &value);
// Any integral or floating number.
std::optional<double> number(const QVariant &value);
std::optional<QString> text(const QVariant &value);
std::optional<QVariantMap> map(const QVariant &value);
std::optional<QVariantList> list(const QVariant &value);
// The window server's rectangle form: a map with numeric "X", "Y", "Width" and "Height".
std::optional<QRectF> rect(const QVariant &value);

} // namespace TypedValues
