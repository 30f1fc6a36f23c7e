#pragma once

#include <QStringList>

// Runs the menu-bar app until it quits, or hands a window request to the app that already
// runs for this user. Returns the process's exit status.
int runMenuBarApp(int &argc, char *argv[], const QStringList &arguments);
