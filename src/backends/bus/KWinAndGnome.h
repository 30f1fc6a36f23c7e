/*
 * Serves each BusSystems call afresh and holds no state, so one instance can be shared.
 */
#pragma once

#include "backends/BusSystems.h"

// The D-Bus desktop systems themselves.
class KWinAndGnome : public BusSystems {
public:
    Backend gnome(BackendUse use) override;
    Backend kwin() override;
    ExtensionInstaller::Outcome installExtension(const QString &programFolder) override;
};
