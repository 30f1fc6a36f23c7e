#pragma once

// GIO's headers name a struct member "signals", which Qt defines as a keyword; include them
// through this file only.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QString>

#include <memory>

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// A GObject reference that is dropped with its owner.
template <typename T>
using GOwned = std::unique_ptr<T, GObjectUnref>;

inline QString fromUtf8(const char *text) { return QString::fromUtf8(text ? text : ""); }
