#pragma once

#include <QString>
#include <QUrl>

// Where the About pane sends people, and what it credits. The application's own addresses,
// kept in one place; whoever builds the settings window may hand over others.
struct AppLinks {
    QUrl website{QStringLiteral("https://tovali.app")};
    QUrl help{QStringLiteral("https://tovali.app/support")};
    QUrl privacy{QStringLiteral("https://tovali.app/privacy")};
    QString supportEmail = QStringLiteral("support@tovali.app");
    // The software that checks for and installs updates.
    QString updaterName = QStringLiteral("Tovali Update");
    QUrl updaterPage{QStringLiteral("https://tovali.app/updates")};
    QString updaterLicense = QStringLiteral("MIT License");
};
