#pragma once

class DesktopSystem;
class Platform;
class Store;

// Prints what Tovali sees: permission, desktop settings, displays, windows, a capture
// suggestion and how the saved layout matches the open windows. Changes nothing.
void printDumpReport(Platform &platform, DesktopSystem &desktops, Store &store);
