/*
 * Starts a saved item in one of three ways: opens a path or URL, opens an app, or runs a shell
 * command. launch picks the way by the item's kind and passes on the settings for opened apps.
 * What the helpers find wrong before or at the start goes to the problem sink and comes back as
 * failed. handedOver means only that the request was made, not that a window followed.
 */
#include "restore/ItemLauncher.h"

#include "core/Paths.h"
#include "platform/Platform.h"


namespace {

LaunchResult openItem(const LaunchItem &item, Platform &platform, const OpenConfiguration &configuration,
                      const ProblemSink &report)
{
    const auto url = targetURL(item, platform.folders().home());
    if (!url) {
        report(QStringLiteral("Item has no path or URL."));
        return LaunchResult::failed;
    }
    // Only local files can be looked up beforehand; a web address goes to the system unchecked.
    if (url->isLocalFile() && !Paths::exists(url->toLocalFile())) {
        report(label(item, platform) + QStringLiteral(" doesn't exist."));
        return LaunchResult::failed;
    }
    // An app that is not installed falls back to the default one.
    if (const auto app = appURL(item.appBundleID, platform.workspace()))
        platform.workspace().openURLs({*url}, *app, configuration);
    else
        platform.workspace().openURL(*url, configuration);
    return LaunchResult::handedOver;
}

LaunchResult openApp(const LaunchItem &item, Platform &platform, const OpenConfiguration &configuration,
                     const ProblemSink &report)
{
    const auto app = appURL(item.appBundleID, platform.workspace());
    if (!app) {
        // An item without a bundle id is reported with a question mark in its place.
        report(QStringLiteral("App ") + item.appBundleID.value_or(QStringLiteral("?"))
               + QStringLiteral(" isn't installed."));
        return LaunchResult::failed;
    }
    platform.workspace().openApplication(*app, configuration);
    return LaunchResult::handedOver;
}

LaunchResult runCommand(const LaunchItem &item, Platform &platform, const ProblemSink &report)
{
    if (item.target.isEmpty())
        return LaunchResult::nothingToStart;
    // The login shell reads the user's profile and gets the whole line as one argument.
    const CommandShell shell = platform.processes().commandShell();
    ProcessRequest request;
    request.program = shell.program;
    request.arguments = shell.arguments;
    request.arguments.append(item.target);
    request.workingDirectory = platform.folders().home();
    request.discardOutput = true;
    const ProcessStart start = platform.processes().startDetached(request);
    // This tells only whether the start worked; a command that fails later has still been handed
    // over.
    if (!start.started) {
        report(QStringLiteral("Command failed to start: ") + start.error);
        return LaunchResult::failed;
    }
    return LaunchResult::handedOver;
}

} // namespace

LaunchResult launch(const LaunchItem &item, Platform &platform, const ProblemSink &report)
{
    // Opened apps must not take the focus from what the user is doing.
    const OpenConfiguration configuration{.activates = false};
    switch (item.kind) {
    case ItemKind::open:
        return openItem(item, platform, configuration, report);
    case ItemKind::app:
        return openApp(item, platform, configuration, report);
    case ItemKind::command:
        return runCommand(item, platform, report);
    }
    // Reached only if kind holds a value outside the three cases above.
    return LaunchResult::failed;
}
