#pragma once

#include "platform/sim/SimulatedMac.h"

#include <QByteArray>

#include <memory>

// Helpers for tests that run against a simulated Mac on its virtual clock.

// A Mac from world JSON text, on a virtual clock that moves only when the test moves it; a
// world that does not load stops the test program, since it is a fault of the test itself.
std::unique_ptr<SimulatedMac> simulatedMac(const QByteArray &world);

// Lets the Mac's virtual time run on by ms milliseconds, doing everything due until then.
void runFor(SimulatedMac &mac, qint64 ms);
// Runs the Mac's virtual clock until nothing is pending.
void runUntilIdle(SimulatedMac &mac);
