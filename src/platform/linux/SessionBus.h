#pragma once

#include <QProcessEnvironment>

// The D-Bus session bus of the user's session. Where none runs, the bus libraries start one
// of their own on first use (and leave it running when Tovali quits): Tovali asks them not to,
// and gives the programs it starts the environment it was given.
namespace SessionBus {

// Called once at start, before anything uses the bus.
void preventAutolaunch();
// Whether preventAutolaunch() stood in for a missing bus address.
bool autolaunchPrevented();
// The environment for a program Tovali starts.
QProcessEnvironment environmentForChildren();

// What stands in for the bus address: the libraries fail at once instead of starting a bus.
inline constexpr char disabledAddress[] = "disabled:";

} // namespace SessionBus
