#pragma once

#include <QString>

#include <optional>

// What the status item shows: a symbol and a title.
struct StatusLook {
    QString symbol;
    QString title;

    friend bool operator==(const StatusLook &, const StatusLook &) = default;
};

struct StatusFacts {
    bool restoring = false;
    bool updatePending = false;
    bool showNameInMenuBar = true;
    // None on a full-screen space, or when the desktops cannot be read.
    std::optional<qint64> currentDesktop;
    // The current desktop's shown name.
    QString currentName;
};

StatusLook statusLook(const StatusFacts &facts);
