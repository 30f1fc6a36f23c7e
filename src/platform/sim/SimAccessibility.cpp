/*
 * Answers accessibility calls from the world held by the simulation engine. Each method opens an
 * Engine::Session before it touches engine state, then reads the world or delegates to the engine.
 * Calls that inspect or drive elements check accessibilityTrusted first and report apiDisabled, or
 * a default element, when it is off. Obtaining an application or system-wide element works without
 * trust.
 */
#include "platform/sim/SimAccessibility.h"

#include "platform/sim/Engine.h"

namespace sim {

using Session = Engine::Session;

bool SimAccessibility::isProcessTrusted()
{
    Session session(m_engine, "isProcessTrusted");
    return m_engine.world.accessibilityTrusted;
}

void SimAccessibility::promptForTrust()
{
    // Nothing here sets accessibilityTrusted, so asking for trust does not by itself grant it.
    Session session(m_engine, "promptForTrust");
}

AXElement SimAccessibility::applicationElement(qint32 pid)
{
    Session session(m_engine, "applicationElement");
    return m_engine.applicationElement(pid);
}

AXElement SimAccessibility::systemWideElement()
{
    Session session(m_engine, "systemWideElement");
    // The interned key carries the kind that elementAtPosition() later checks; the two zeros are
    // there because this element belongs to no particular process or item.
    return m_engine.elements.intern({ElementKind::systemWide, 0, 0});
}

void SimAccessibility::setMessagingTimeout(AXElement, double)
{
    Session session(m_engine, "setMessagingTimeout");
}

AXResult SimAccessibility::copyAttribute(AXElement element, const QString &attribute)
{
    Session session(m_engine, "copyAttribute");
    if (!m_engine.world.accessibilityTrusted)
        return {AXCode::apiDisabled, {}};
    return m_engine.attribute(element, attribute);
}

int SimAccessibility::setAttribute(AXElement element, const QString &attribute, const AXValue &value)
{
    Session session(m_engine, "setAttribute");
    if (!m_engine.world.accessibilityTrusted)
        return AXCode::apiDisabled;
    return m_engine.setAttribute(element, attribute, value);
}

int SimAccessibility::performAction(AXElement element, const QString &action)
{
    Session session(m_engine, "performAction");
    if (!m_engine.world.accessibilityTrusted)
        return AXCode::apiDisabled;
    return m_engine.performAction(element, action);
}

AXResult SimAccessibility::elementAtPosition(AXElement systemWide, float x, float y)
{
    Session session(m_engine, "elementAtPosition");
    if (!m_engine.world.accessibilityTrusted)
        return {AXCode::apiDisabled, {}};
    // Trust is tested before the argument, so an untrusted caller gets apiDisabled even for a bad
    // element. An unknown handle, or one of another kind, gives illegalArgument.
    const auto key = m_engine.elements.key(systemWide);
    if (!key || key->kind != ElementKind::systemWide)
        return {AXCode::illegalArgument, {}};
    return m_engine.elementAtPosition(QPointF(x, y));
}

AXWindowIDResult SimAccessibility::windowID(AXElement windowElement)
{
    Session session(m_engine, "windowID");
    if (!m_engine.world.accessibilityTrusted)
        return {AXCode::apiDisabled, 0};
    return m_engine.windowID(windowElement);
}

AXElement SimAccessibility::elementFromRemoteToken(const QByteArray &token)
{
    Session session(m_engine, "elementFromRemoteToken");
    // There is no result code in this signature, so missing trust shows as a default-constructed
    // element.
    if (!m_engine.world.accessibilityTrusted)
        return {};
    return m_engine.elementFromRemoteToken(token);
}

} // namespace sim
