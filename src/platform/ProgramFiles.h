#pragma once

#include <QString>

#include <optional>

// The program's own files: where it runs from, and putting a copy of it elsewhere.
// Operations that change files return an error description, empty on success.
class ProgramFiles {
public:
    virtual ~ProgramFiles() = default;

    // The program's bundle (or executable) that is running now.
    virtual QString location() = 0;
    // The folder programs are meant to run from ("/Applications"); none where any place
    // serves as well.
    virtual std::optional<QString> applicationsFolder() = 0;
    // The package the system's package manager installed the program as; none when the
    // program was put in place otherwise. A packaged program is the package manager's to
    // update.
    virtual std::optional<QString> owningPackage() = 0;
    virtual bool exists(const QString &path) = 0;
    virtual QString moveToTrash(const QString &path) = 0;
    virtual QString copy(const QString &from, const QString &to) = 0;
};
