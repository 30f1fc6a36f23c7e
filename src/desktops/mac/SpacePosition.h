#pragma once

#include "desktops/Spaces.h"

#include <optional>

// Where a space sits in a display's list of all spaces (full-screen ones count); none when
// the list does not hold it.
inline std::optional<qsizetype> positionOfSpace(quint64 spaceID, const QList<SpaceRef> &all)
{
    for (qsizetype position = 0; position < all.size(); ++position) {
        if (all[position].id == spaceID)
            return position;
    }
    return std::nullopt;
}
