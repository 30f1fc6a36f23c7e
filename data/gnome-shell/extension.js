// Tovali's part inside GNOME Shell. Only code in the Shell may see windows and switch
// workspaces, so this answers Tovali's requests over D-Bus and reports what changes; what to
// do with it is Tovali's.
//
// One source serves two kinds of Shell: the build keeps the lines marked "//@modules " for
// GNOME 45 and later, which load extensions as ES modules, and those marked "//@legacy " for
// GNOME 43 and 44; a marked line is dropped from the other form.

//@modules import Clutter from 'gi://Clutter';
//@modules import Gio from 'gi://Gio';
//@modules import GLib from 'gi://GLib';
//@modules import Meta from 'gi://Meta';
//@modules import Shell from 'gi://Shell';
//@modules import St from 'gi://St';
//@modules import * as Main from 'resource:///org/gnome/shell/ui/main.js';
//@modules import * as PanelMenu from 'resource:///org/gnome/shell/ui/panelMenu.js';
//@modules import * as PopupMenu from 'resource:///org/gnome/shell/ui/popupMenu.js';
//@modules import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
//@legacy const {Clutter, Gio, GLib, Meta, Shell, St} = imports.gi;
//@legacy const Main = imports.ui.main;
//@legacy const PanelMenu = imports.ui.panelMenu;
//@legacy const PopupMenu = imports.ui.popupMenu;

const BUS_NAME = 'app.tovali.Tovali.Shell';
const OBJECT_PATH = '/app/tovali/Tovali/Shell';
const ERROR_PREFIX = 'app.tovali.Tovali.Shell.Error.';
// Mutter keeps at most this many workspaces.
const MAX_WORKSPACES = 36;
// GNOME drops empty workspaces in the middle; while Tovali makes and fills workspaces, and
// for this long after its last request, it leaves them be.
const HOLD_SECONDS = 60;
const PANEL_FADE_MS = 200;
const NAME_STYLE = 'font-size: 9pt; font-weight: bold; color: #ffffff; padding: 1px 6px; ' +
    'border-radius: 8px; background-color: rgba(0, 0, 0, 0.6);';

// The app's status item and menu, which it offers on the bus for a top bar to show.
const APP_BUS_NAME = 'app.tovali.Tovali';
const APP_OBJECT_PATH = '/app/tovali/Tovali';
const APP_MENU_INTERFACE = 'app.tovali.Tovali.Menu';
// Where a tray of StatusNotifier items runs, the app's own item shows there.
const WATCHER_BUS_NAME = 'org.kde.StatusNotifierWatcher';
const WATCHER_OBJECT_PATH = '/StatusNotifierWatcher';
// The app's symbols that say something beside the name; its usual one says nothing more.
const STATUS_ICONS = {
    'arrow.triangle.2.circlepath': 'emblem-synchronizing-symbolic',
    'arrow.down.circle': 'software-update-available-symbolic',
};

const INTERFACE = `
<node>
  <interface name="app.tovali.Tovali.Shell">
    <method name="GetWorkspaces">
      <arg type="a(isb)" direction="out" name="workspaces"/>
    </method>
    <method name="GetWindows">
      <arg type="a(usisssibb)" direction="out" name="windows"/>
    </method>
    <method name="ActivateWorkspace">
      <arg type="i" direction="in" name="index"/>
    </method>
    <method name="MoveWindow">
      <arg type="u" direction="in" name="window"/>
      <arg type="i" direction="in" name="index"/>
    </method>
    <method name="EnsureWorkspaces">
      <arg type="i" direction="in" name="count"/>
      <arg type="i" direction="out" name="count"/>
    </method>
    <method name="GetWorkspaceNames">
      <arg type="as" direction="out" name="names"/>
    </method>
    <method name="SetWorkspaceNames">
      <arg type="as" direction="in" name="names"/>
    </method>
    <method name="SetOverviewNames">
      <arg type="as" direction="in" name="names"/>
    </method>
    <method name="ShowPanel">
      <arg type="s" direction="in" name="title"/>
      <arg type="s" direction="in" name="subtitle"/>
    </method>
    <method name="HidePanel"/>
    <signal name="ActiveWorkspaceChanged">
      <arg type="i" name="index"/>
    </signal>
    <signal name="WorkspacesChanged">
      <arg type="i" name="count"/>
    </signal>
    <signal name="WindowsChanged"/>
  </interface>
</node>`;

// The windows a user works in; menus, docks, desktop icons and the like are left out.
const USER_WINDOW_TYPES = [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG, Meta.WindowType.MODAL_DIALOG];

function isUserWindow(window) {
    return !window.skip_taskbar && USER_WINDOW_TYPES.includes(window.get_window_type());
}

function userWindows() {
    return global.get_window_actors().map(actor => actor.get_meta_window()).filter(isUserWindow);
}

function workspaceName(index) {
    return Meta.prefs_get_workspace_name(index);
}

// The app's status item in the top bar, which shows no tray: the current desktop's name, and
// the app's own menu. It is there only while the app runs (a menu of a quit app would do
// nothing) and no tray of StatusNotifier items shows the app's item instead.
class TopBarItem {
    constructor(bus) {
        this._bus = bus;
        this._appRuns = false;
        this._trayShown = false;
        // The app's symbol and title, once it told them.
        this._status = null;
        this._button = null;
        this._appWatch = Gio.bus_watch_name_on_connection(bus, APP_BUS_NAME, Gio.BusNameWatcherFlags.NONE,
            () => {
                this._appRuns = true;
                this._readStatus();
            },
            () => {
                this._appRuns = false;
                this._status = null;
                this._update();
            });
        this._trayWatch = Gio.bus_watch_name_on_connection(bus, WATCHER_BUS_NAME, Gio.BusNameWatcherFlags.NONE,
            () => this._readTray(),
            () => {
                this._trayShown = false;
                this._update();
            });
        this._subscriptions = [
            bus.signal_subscribe(APP_BUS_NAME, APP_MENU_INTERFACE, 'StatusChanged', APP_OBJECT_PATH, null,
                Gio.DBusSignalFlags.NONE, (connection, sender, path, iface, signal, parameters) => {
                    if (parameters.get_type_string() !== '(ss)')
                        return;
                    this._status = parameters.deepUnpack();
                    this._update();
                }),
            ...['StatusNotifierHostRegistered', 'StatusNotifierHostUnregistered'].map(signal =>
                bus.signal_subscribe(WATCHER_BUS_NAME, WATCHER_BUS_NAME, signal, WATCHER_OBJECT_PATH, null,
                    Gio.DBusSignalFlags.NONE, () => this._readTray())),
        ];
    }

    destroy() {
        Gio.bus_unwatch_name(this._appWatch);
        Gio.bus_unwatch_name(this._trayWatch);
        this._subscriptions.forEach(id => this._bus.signal_unsubscribe(id));
        this._appRuns = false;
        this._update();
    }

    _readStatus() {
        this._callApp('GetStatus', null, '(ss)', reply => {
            this._status = reply.deepUnpack();
            this._update();
        });
    }

    _readTray() {
        this._call(WATCHER_BUS_NAME, WATCHER_OBJECT_PATH, 'org.freedesktop.DBus.Properties', 'Get',
            new GLib.Variant('(ss)', [WATCHER_BUS_NAME, 'IsStatusNotifierHostRegistered']), '(v)', reply => {
                this._trayShown = reply.deepUnpack()[0].unpack() === true;
                this._update();
            }, () => {
                this._trayShown = false;
                this._update();
            });
    }

    _update() {
        const shown = this._appRuns && this._status !== null && !this._trayShown;
        if (!shown) {
            this._button?.destroy();
            this._button = null;
            return;
        }
        if (!this._button)
            this._makeButton();
        const [symbol, title] = this._status;
        this._label.text = title;
        const icon = STATUS_ICONS[symbol];
        this._icon.visible = icon !== undefined;
        if (icon)
            this._icon.icon_name = icon;
    }

    _makeButton() {
        this._button = new PanelMenu.Button(0.0, 'Tovali', false);
        const box = new St.BoxLayout({style_class: 'panel-status-menu-box'});
        this._icon = new St.Icon({style_class: 'system-status-icon', visible: false});
        this._label = new St.Label({y_align: Clutter.ActorAlign.CENTER});
        box.add_child(this._icon);
        box.add_child(this._label);
        this._button.add_child(box);
        // The app's menu as it is when opened, as the tray's is.
        this._button.menu.connect('open-state-changed', (menu, open) => {
            if (open)
                this._callApp('GetItems', null, '(aa{sv})', reply => this._fill(reply.recursiveUnpack()[0]));
        });
        Main.panel.addToStatusArea('tovali', this._button, 1, 'left');
    }

    _fill(items) {
        if (!this._button)
            return;
        this._button.menu.removeAll();
        this._addItems(this._button.menu, items);
    }

    _addItems(menu, items) {
        for (const item of items) {
            if (item.separator) {
                menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
            } else if (item.items) {
                const submenu = new PopupMenu.PopupSubMenuMenuItem(item.title ?? '');
                this._addItems(submenu.menu, item.items);
                menu.addMenuItem(submenu);
            } else {
                const entry = new PopupMenu.PopupMenuItem(item.title ?? '');
                entry.setSensitive(item.enabled === true);
                if (item.checked)
                    entry.setOrnament(PopupMenu.Ornament.DOT);
                entry.connect('activate', () => this._callApp('Activate',
                    new GLib.Variant('(sx)', [item.action ?? '', item.desktop ?? 0]), null, () => {}));
                menu.addMenuItem(entry);
            }
        }
    }

    _callApp(method, parameters, replyType, done) {
        this._call(APP_BUS_NAME, APP_OBJECT_PATH, APP_MENU_INTERFACE, method, parameters, replyType, done,
            error => log(`Tovali: the app did not answer ${method}: ${error.message}`));
    }

    // Asynchronous, so that the Shell never waits for another program.
    _call(name, path, iface, method, parameters, replyType, done, failed) {
        this._bus.call(name, path, iface, method, parameters, replyType ? new GLib.VariantType(replyType) : null,
            Gio.DBusCallFlags.NO_AUTO_START, -1, null, (bus, result) => {
                let reply;
                try {
                    reply = bus.call_finish(result);
                } catch (error) {
                    failed(error);
                    return;
                }
                done(reply);
            });
    }
}

class TovaliShell {
    enable() {
        this._signals = [];
        this._windowSignals = new Map();
        this._pendingWindowsChange = 0;
        this._hold = 0;
        this._overviewNames = [];
        this._nameLabels = [];
        this._preferences = new Gio.Settings({schema_id: 'org.gnome.desktop.wm.preferences'});
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
        this._nameOwner = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);

        const workspaces = global.workspace_manager;
        this._listen(workspaces, 'active-workspace-changed', () =>
            this._object.emit_signal('ActiveWorkspaceChanged',
                new GLib.Variant('(i)', [workspaces.get_active_workspace_index()])));
        for (const change of ['workspace-added', 'workspace-removed']) {
            this._listen(workspaces, change, () =>
                this._object.emit_signal('WorkspacesChanged', new GLib.Variant('(i)', [workspaces.n_workspaces])));
        }
        this._listen(global.display, 'window-created', (display, window) => {
            this._watchWindow(window);
            this._windowsChanged();
        });
        global.get_window_actors().forEach(actor => this._watchWindow(actor.get_meta_window()));
        this._listen(Main.overview, 'shown', () => this._showNames());
        this._listen(Main.overview, 'hiding', () => this._hideNames());
        this._topBarItem = new TopBarItem(Gio.DBus.session);
    }

    disable() {
        this._topBarItem.destroy();
        this._topBarItem = null;
        this._panel?.destroy();
        this._panel = null;
        this._hideNames();
        this._release();
        if (this._pendingWindowsChange)
            GLib.source_remove(this._pendingWindowsChange);
        [...this._windowSignals.keys()].forEach(window => this._forgetWindow(window));
        this._signals.forEach(([object, id]) => object.disconnect(id));
        Gio.bus_unown_name(this._nameOwner);
        this._object.unexport();
        this._object = null;
        this._preferences = null;
    }

    GetWorkspaces() {
        const workspaces = global.workspace_manager;
        const active = workspaces.get_active_workspace_index();
        const list = [];
        for (let index = 0; index < workspaces.n_workspaces; index++)
            list.push([index, workspaceName(index), index === active]);
        return list;
    }

    GetWindows() {
        const tracker = Shell.WindowTracker.get_default();
        return userWindows().map(window => {
            const app = tracker.get_window_app(window);
            // Windows of no installed app go by "window:N", which names nothing.
            const appID = app && !app.get_id().startsWith('window:') ? app.get_id() : '';
            const onAll = window.is_on_all_workspaces();
            const workspace = onAll ? null : window.get_workspace();
            return [window.get_stable_sequence(), window.get_title() ?? '', window.get_pid(),
                window.get_wm_class() ?? '', window.get_wm_class_instance() ?? '', appID,
                workspace ? workspace.index() : -1, onAll, window.is_fullscreen()];
        });
    }

    ActivateWorkspaceAsync([index], invocation) {
        const workspace = this._workspace(index, invocation);
        if (!workspace)
            return;
        this._keepWorkspaces();
        workspace.activate(global.display.get_current_time_roundtrip());
        invocation.return_value(null);
    }

    MoveWindowAsync([id, index], invocation) {
        const window = userWindows().find(candidate => candidate.get_stable_sequence() === id);
        if (!window) {
            invocation.return_dbus_error(`${ERROR_PREFIX}NoSuchWindow`, `no window has the id ${id}`);
            return;
        }
        if (!this._workspace(index, invocation))
            return;
        this._keepWorkspaces();
        // A window on every workspace is on this one too.
        if (!window.is_on_all_workspaces())
            window.change_workspace_by_index(index, false);
        invocation.return_value(null);
    }

    EnsureWorkspacesAsync([count], invocation) {
        if (count < 1 || count > MAX_WORKSPACES) {
            invocation.return_dbus_error(`${ERROR_PREFIX}InvalidArgs`,
                `the number of workspaces must be from 1 to ${MAX_WORKSPACES}, not ${count}`);
            return;
        }
        const workspaces = global.workspace_manager;
        this._keepWorkspaces();
        while (workspaces.n_workspaces < count)
            workspaces.append_new_workspace(false, global.get_current_time());
        invocation.return_value(new GLib.Variant('(i)', [workspaces.n_workspaces]));
    }

    // GNOME's own workspace names, which its workspace switcher shows. Tovali reads and writes
    // them here, where a command would pay for a settings connection of its own.
    GetWorkspaceNames() {
        return this._preferences.get_strv('workspace-names');
    }

    SetWorkspaceNames(names) {
        this._preferences.set_strv('workspace-names', names);
    }

    // The names shown over the overview's workspace thumbnails; none hides them.
    SetOverviewNames(names) {
        this._overviewNames = names;
        if (Main.overview.visible)
            this._showNames();
    }

    // The name panel: the Shell's own on-screen-display look, above full-screen windows, never
    // taking the focus.
    ShowPanel(title, subtitle) {
        if (!this._panel) {
            this._panel = new St.BoxLayout({vertical: true, style_class: 'osd-window', reactive: false});
            this._panelTitle = new St.Label({style: 'font-size: 16pt; font-weight: bold; text-align: center;'});
            this._panelSubtitle = new St.Label({style: 'text-align: center;'});
            this._panel.add_child(this._panelTitle);
            this._panel.add_child(this._panelSubtitle);
            Main.layoutManager.uiGroup.add_child(this._panel);
        }
        this._panelTitle.text = title;
        this._panelSubtitle.text = subtitle;
        this._panelSubtitle.visible = subtitle !== '';
        this._panel.remove_all_transitions();
        this._panel.opacity = 255;
        this._panel.show();
        Main.layoutManager.uiGroup.set_child_above_sibling(this._panel, null);
        const monitor = Main.layoutManager.primaryMonitor;
        const [, width] = this._panel.get_preferred_width(-1);
        this._panel.set_position(Math.round(monitor.x + (monitor.width - width) / 2),
            Math.round(monitor.y + monitor.height / 6));
    }

    HidePanel() {
        this._panel?.ease({opacity: 0, duration: PANEL_FADE_MS, onComplete: () => this._panel?.hide()});
    }

    _showNames() {
        this._hideNames();
        // The thumbnails are the Shell's own: where a Shell has none, there are no names.
        const thumbnails = Main.overview._overview?.controls?._thumbnailsBox?._thumbnails ?? [];
        for (const thumbnail of thumbnails) {
            const name = this._overviewNames[thumbnail.metaWorkspace?.index()];
            if (!name)
                continue;
            const label = new St.Label({text: name, style: NAME_STYLE});
            Main.layoutManager.overviewGroup.add_child(label);
            const [x, y] = thumbnail.get_transformed_position();
            const [width, height] = thumbnail.get_transformed_size();
            label.set_position(Math.round(x + (width - label.width) / 2), Math.round(y + height + 4));
            this._nameLabels.push(label);
        }
    }

    _hideNames() {
        this._nameLabels.forEach(label => label.destroy());
        this._nameLabels = [];
    }

    _workspace(index, invocation) {
        const workspaces = global.workspace_manager;
        const workspace = index >= 0 && index < workspaces.n_workspaces ? workspaces.get_workspace_by_index(index) : null;
        if (!workspace) {
            invocation.return_dbus_error(`${ERROR_PREFIX}NoSuchWorkspace`,
                `there is no workspace ${index}: the workspaces are 0 to ${workspaces.n_workspaces - 1}`);
        }
        return workspace;
    }

    // Holds back GNOME's tidying of empty workspaces while Tovali fills them.
    _keepWorkspaces() {
        const tracker = Main.wm._workspaceTracker;
        if (!Meta.prefs_get_dynamic_workspaces() || typeof tracker?.blockUpdates !== 'function')
            return;
        if (this._hold)
            GLib.source_remove(this._hold);
        else
            tracker.blockUpdates();
        this._hold = GLib.timeout_add_seconds(GLib.PRIORITY_DEFAULT, HOLD_SECONDS, () => {
            this._hold = 0;
            tracker.unblockUpdates();
            return GLib.SOURCE_REMOVE;
        });
    }

    _release() {
        if (!this._hold)
            return;
        GLib.source_remove(this._hold);
        this._hold = 0;
        Main.wm._workspaceTracker.unblockUpdates();
    }

    _listen(object, signal, callback) {
        this._signals.push([object, object.connect(signal, callback)]);
    }

    _watchWindow(window) {
        if (this._windowSignals.has(window))
            return;
        const changed = () => this._windowsChanged();
        this._windowSignals.set(window, [
            window.connect('workspace-changed', changed),
            window.connect('notify::title', changed),
            window.connect('notify::fullscreen', changed),
            window.connect('unmanaged', () => {
                this._forgetWindow(window);
                changed();
            }),
        ]);
    }

    _forgetWindow(window) {
        this._windowSignals.get(window).forEach(id => window.disconnect(id));
        this._windowSignals.delete(window);
    }

    // Changes come in bursts (a window opening sets its title, its workspace, ...): one
    // report covers a burst.
    _windowsChanged() {
        if (this._pendingWindowsChange)
            return;
        this._pendingWindowsChange = GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            this._pendingWindowsChange = 0;
            this._object.emit_signal('WindowsChanged', null);
            return GLib.SOURCE_REMOVE;
        });
    }
}

//@modules export default class TovaliExtension extends Extension {
//@modules     enable() {
//@modules         this._shell = new TovaliShell();
//@modules         this._shell.enable();
//@modules     }
//@modules
//@modules     disable() {
//@modules         this._shell.disable();
//@modules         this._shell = null;
//@modules     }
//@modules }
//@legacy function init() {
//@legacy     return new TovaliShell();
//@legacy }
