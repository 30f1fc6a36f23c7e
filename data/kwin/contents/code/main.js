// Tovali's hands inside KWin. Tovali loads a copy of this file with `tovali` declared in front
// of it: its own D-Bus name and object, the token of this run and the request to carry out.
// The answer goes back to that object as JSON. One text serves both script APIs: Plasma 6's
// windows (workspace.windowList(), window.desktops, desktops as objects) and Plasma 5's
// clients (workspace.clientList(), client.desktop, desktops as numbers from 1).
(function () {
    "use strict";

    var plasma6 = typeof workspace.windowList === "function";

    function call(method) {
        var args = [tovali.service, tovali.path, "app.tovali.Tovali.KWinScript", method, tovali.token];
        for (var i = 1; i < arguments.length; ++i)
            args.push(arguments[i]);
        callDBus.apply(null, args);
    }

    function answer(value) {
        call("answer", JSON.stringify(value));
    }

    function windows() {
        return plasma6 ? workspace.windowList() : workspace.clientList();
    }

    // Desktops by their position in KWin's order, counted from 1; none when on all of them.
    function positions(window) {
        if (window.onAllDesktops)
            return [];
        if (!plasma6)
            return window.desktop > 0 ? [window.desktop] : [];
        var ids = workspace.desktops.map(function (desktop) { return desktop.id; });
        return window.desktops.map(function (desktop) { return ids.indexOf(desktop.id) + 1; });
    }

    function isAppWindow(window) {
        return window.normalWindow && !window.specialWindow && !window.transient;
    }

    function describe(window) {
        var frame = window.frameGeometry;
        return {
            id: String(window.internalId),
            title: String(window.caption),
            pid: window.pid,
            resourceClass: String(window.resourceClass),
            resourceName: String(window.resourceName),
            desktopFile: String(window.desktopFileName || ""),
            desktops: positions(window),
            onAllDesktops: window.onAllDesktops,
            frame: [frame.x, frame.y, frame.width, frame.height]
        };
    }

    function find(id) {
        var all = windows();
        for (var i = 0; i < all.length; ++i) {
            if (String(all[i].internalId) === id)
                return all[i];
        }
        return null;
    }

    function list() {
        return windows().filter(isAppWindow).map(describe);
    }

    function move(request) {
        var window = find(request.window);
        if (!window)
            return { found: false };
        if (plasma6) {
            var desktop = workspace.desktops[request.desktop - 1];
            if (desktop)
                window.desktops = [desktop];
        } else if (request.desktop <= workspace.desktops) {
            window.desktop = request.desktop;
        }
        return { found: true, window: describe(window) };
    }

    // Reports windows as they come and go, for as long as the script runs.
    function watch() {
        var added = plasma6 ? workspace.windowAdded : workspace.clientAdded;
        var removed = plasma6 ? workspace.windowRemoved : workspace.clientRemoved;
        added.connect(function () { call("windowsChanged"); });
        removed.connect(function () { call("windowsChanged"); });
        answer({ watching: true });
    }

    var request = tovali.request;
    if (request.do === "list")
        answer({ windows: list() });
    else if (request.do === "move")
        answer(move(request));
    else if (request.do === "watch")
        watch();
    else
        answer({ error: "unknown request " + request.do });
})();
