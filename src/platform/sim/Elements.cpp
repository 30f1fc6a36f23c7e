/*
 * Numbers element keys from 1 upwards and turns the numbers back into keys, through a map and a
 * list that grow together and never shrink.
 */
#include "platform/sim/Elements.h"

namespace sim {

AXElement Elements::intern(const ElementKey &key)
{
    auto found = m_handles.constFind(key);
    if (found != m_handles.constEnd())
        return AXElement(*found);
    m_keys.append(key);
    // Read after the append, so the first key gets 1 and 0 stays free for the null element.
    const quint64 handle = quint64(m_keys.size());
    m_handles.insert(key, handle);
    return AXElement(handle);
}

std::optional<ElementKey> Elements::key(AXElement element) const
{
    if (element.isNull() || element.handle() > quint64(m_keys.size()))
        return std::nullopt;
    return m_keys.at(qsizetype(element.handle() - 1));
}

} // namespace sim
