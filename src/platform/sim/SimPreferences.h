#pragma once

#include "platform/mac/Preferences.h"

namespace sim {

class Engine;

// The world's preference domains; written values stay in the world.
class SimPreferences : public Preferences {
public:
    explicit SimPreferences(Engine &engine) : m_engine(engine) {}

    QVariant value(const QString &key, const QString &domain) override;
    void setValue(const QString &key, const QVariant &value, const QString &domain) override;
    bool synchronize(const QString &domain) override;

private:
    Engine &m_engine;
};

} // namespace sim
