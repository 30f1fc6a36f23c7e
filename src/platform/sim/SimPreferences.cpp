/*
 * Reads and writes preferences in the world, where each domain is a map stored in a QVariant. An
 * unknown domain or key reads as an invalid QVariant.
 */
#include "platform/sim/SimPreferences.h"

#include "platform/sim/Engine.h"

namespace sim {

using Session = Engine::Session;

QVariant SimPreferences::value(const QString &key, const QString &domain)
{
    Session session(m_engine, "preferenceValue");
    return m_engine.world.preferences.value(domain).toMap().value(key);
}

void SimPreferences::setValue(const QString &key, const QVariant &value, const QString &domain)
{
    Session session(m_engine, "setPreferenceValue");
    // This is a copy, so it must be inserted back below. An invalid value removes the key.
    QVariantMap values = m_engine.world.preferences.value(domain).toMap();
    if (value.isValid())
        values.insert(key, value);
    else
        values.remove(key);
    m_engine.world.preferences.insert(domain, values);
}

bool SimPreferences::synchronize(const QString &)
{
    return true;
}

} // namespace sim
