#pragma once

// The module that holds what needs GIO and D-Bus, beside the app's program: a command loads it
// on first use, so that switching a desktop or printing help loads neither. Its entry points
// return its services; a command that cannot load it says why and ends, exit status 2.
namespace SessionModule {

inline constexpr char gioServicesSymbol[] = "tovaliGioServices";
inline constexpr char busSystemsSymbol[] = "tovaliBusSystems";

} // namespace SessionModule
