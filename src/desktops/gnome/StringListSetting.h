#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A list of strings in the user's GNOME settings, as GIO reaches them. A schema that is not
// installed (no GNOME here) reads as none and takes no writes, where GIO would abort.
class StringListSetting {
public:
    StringListSetting(QString schema, QString key);

    std::optional<QStringList> read() const;
    // Waits until the value is stored, so that a command may end right after; whether it was.
    bool write(const QStringList &values) const;

private:
    QString m_schema;
    QString m_key;
};
