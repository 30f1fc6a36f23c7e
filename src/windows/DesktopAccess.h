#pragma once

#include "model/Layout.h"

#include <functional>
#include <optional>

class Store;

// Reads and writes one desktop of the store, found by its id each time, so that an edit
// lands on the right desktop after others were added, removed or moved.
class DesktopAccess {
public:
    DesktopAccess(Store &store, QUuid id);

    QUuid id() const { return m_id; }
    // The desktop; an empty stand-in once it is gone from the layout.
    DesktopConfig read() const;
    // Its position in the layout, counted from 1; none once it is gone.
    std::optional<qint64> number() const;
    // Changes the desktop and writes the layout when that changed it; dropped once the
    // desktop is gone.
    void update(const std::function<void(DesktopConfig &)> &change) const;

    Store &store() const { return m_store; }

private:
    Store &m_store;
    QUuid m_id;
};
