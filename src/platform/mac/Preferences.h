#pragma once

#include <QString>
#include <QVariant>

// The system's preference domains. Values are maps, lists, booleans, numbers and texts.
class Preferences {
public:
    virtual ~Preferences() = default;

    // Invalid when the domain has no such key.
    virtual QVariant value(const QString &key, const QString &domain) = 0;
    virtual void setValue(const QString &key, const QVariant &value, const QString &domain) = 0;
    virtual bool synchronize(const QString &domain) = 0;
};
