/*
 * Implements the Accessibility interface on a shared simulation engine. The object keeps no state
 * of its own, so element handles, trust and attribute values are those of the engine, and other
 * objects on the same engine see the same world.
 */
#pragma once

#include "platform/mac/Accessibility.h"

namespace sim {

class Engine;

class SimAccessibility : public Accessibility {
public:
    explicit SimAccessibility(Engine &engine) : m_engine(engine) {}

    bool isProcessTrusted() override;
    void promptForTrust() override;
    AXElement applicationElement(qint32 pid) override;
    AXElement systemWideElement() override;
    void setMessagingTimeout(AXElement element, double seconds) override;
    AXResult copyAttribute(AXElement element, const QString &attribute) override;
    int setAttribute(AXElement element, const QString &attribute, const AXValue &value) override;
    int performAction(AXElement element, const QString &action) override;
    AXResult elementAtPosition(AXElement systemWide, float x, float y) override;
    AXWindowIDResult windowID(AXElement windowElement) override;
    AXElement elementFromRemoteToken(const QByteArray &token) override;

private:
    // Not owned: the engine must outlive this object.
    Engine &m_engine;
};

} // namespace sim
