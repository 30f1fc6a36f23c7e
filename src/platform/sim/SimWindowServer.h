/*
 * Implements the WindowServer interface on the simulation engine, covering both queries and
 * synthetic input. State stays in the engine, which this object refers to but does not own.
 */
#pragma once

#include "platform/mac/WindowServer.h"

namespace sim {

class Engine;

class SimWindowServer : public WindowServer {
public:
    // Also installs the engine's change callbacks, so construction alters the engine.
    explicit SimWindowServer(Engine &engine);

    quint64 activeSpace() override;
    QVariant managedDisplaySpaces() override;
    QVariant spacesForWindows(int mask, const QList<quint32> &windowIDs) override;
    QVariant windowList(int option, quint32 windowID) override;
    int windowLevelForKey(int key) override;
    std::optional<QPointF> mouseLocation() override;
    void postKeyEvent(quint16 keyCode, bool keyDown, quint64 flags) override;
    void postMouseEvent(MouseEventType type, QPointF point) override;

private:
    Engine &m_engine;
};

} // namespace sim
