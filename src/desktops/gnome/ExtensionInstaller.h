#pragma once

#include <QString>

// Puts Tovali's GNOME Shell extension where the user's Shell finds it,
// ~/.local/share/gnome-shell/extensions, in the form that Shell loads, and enables it. Run
// again, it changes nothing.
namespace ExtensionInstaller {

struct Outcome {
    bool installed = false;
    // What happened and what to do next; or why nothing could be done.
    QString message;
};

// The extension's two forms lie under formsFolder ("legacy", "modules"), as the build and the
// package lay them out.
Outcome install(const QString &formsFolder);

// Where the program finds the extension's forms: in the build folder beside it, or, installed,
// among the package's files.
QString formsFolderOf(const QString &programFolder);

} // namespace ExtensionInstaller
