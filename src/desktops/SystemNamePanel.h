#pragma once

#include <QString>

#include <optional>

// The name panel as a desktop system shows it with its own widgets, where Tovali's own window
// could not look native or stay above full-screen windows (GNOME Shell on Wayland).
class SystemNamePanel {
public:
    virtual ~SystemNamePanel() = default;

    // Shows the text, or replaces the text shown; whether the system showed it.
    virtual bool show(const QString &title, const std::optional<QString> &subtitle) = 0;
    // Fades the panel out.
    virtual void hide() = 0;
};
