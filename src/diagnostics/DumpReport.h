#pragma once

class Platform;
class Store;
class WindowScanner;

// Prints what Tovali sees: permission, desktop settings, displays, windows, a capture
// suggestion and how the saved layout matches the open windows. Changes nothing.
void printDumpReport(Platform &platform, Store &store, WindowScanner &scanner);
