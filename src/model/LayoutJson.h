#pragma once

#include "model/Layout.h"

#include <QByteArray>

// The layout file's JSON form: pretty-printed, keys sorted, slashes as typed, upper-case ids.
QByteArray encodeLayout(const LayoutFile &layout);

struct LayoutDecoding {
    std::optional<LayoutFile> layout;
    // Why the bytes are not a layout, when they are not.
    QString error;
};

// Unknown keys are ignored and missing or null keys take their defaults; anything else that
// does not fit (not JSON, a value of the wrong type, an id that is not a UUID) makes the
// whole file unreadable.
LayoutDecoding decodeLayout(const QByteArray &bytes);
