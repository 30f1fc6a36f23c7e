#pragma once

#include "platform/mac/AXTypes.h"

#include <QHash>
#include <QList>

#include <optional>

namespace sim {

// What an accessibility element stands for.
enum class ElementKind {
    systemWide,
    application,   // a: pid
    window,        // a: window id
    windowButton,  // a: window id; its title-bar controls
    windowToolbar, // a: window id
    windowContent, // a: window id; everything below the title bar
    missionControl,
    mcDisplay,     // a: display index
    mcSpaces,      // a: display index
    mcSpacesList,  // a: display index
    mcSpacesAdd,   // a: display index
    mcWindows,     // a: display index
    mcSpaceThumb,  // a: display index, b: space id
    mcWindowThumb, // a: display index, b: window id
};

struct ElementKey {
    ElementKind kind = ElementKind::systemWide;
    qint64 a = 0;
    quint64 b = 0;
    friend bool operator==(const ElementKey &, const ElementKey &) = default;
};

inline size_t qHash(const ElementKey &key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.kind), key.a, key.b);
}

// Interned handles: the same element always gets the same handle. Not locked: the
// simulated Mac calls it under its own lock.
class Elements {
public:
    AXElement intern(const ElementKey &key);
    std::optional<ElementKey> key(AXElement element) const;

private:
    QHash<ElementKey, quint64> m_handles;
    // Handle n is m_keys[n - 1].
    QList<ElementKey> m_keys;
};

} // namespace sim
