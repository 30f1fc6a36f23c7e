#pragma once

#include "windows/AppLinks.h"

#include <QWidget>

class Platform;
struct SystemWords;

// Who made Tovali and where to find them: the version, the links to the web site, help,
// support and privacy pages, what the program does with the user's data, and the credit
// for the updater.
class AboutPane : public QWidget {
    Q_OBJECT
public:
    AboutPane(Platform &platform, const AppLinks &links, const SystemWords &words, QWidget *parent = nullptr);

private:
    void open(const QUrl &url);

    Platform &m_platform;
};
