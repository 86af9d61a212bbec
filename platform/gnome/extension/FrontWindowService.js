// Tells the Tessel suite which window has the focus, over the session bus.
//
// Wayland gives no client a way to learn which window is in front, and GNOME
// Shell offers no public interface for it, so the shell itself says it: the
// focused window's application (Shell's desktop id beside what the window
// says of itself, so that the suite resolves a native and an X window of one
// application alike), its frame, every change of either as a signal, the
// windows that run, and the pointer: where it is, and a move to a point,
// which mutter's RemoteDesktop interface cannot make without a screen cast.
'use strict';

const { Clutter, Gio, GLib, Meta, Shell } = imports.gi;

const BUS_NAME = 'com.varnel.Tessel.Shell';
const OBJECT_PATH = '/com/varnel/Tessel/Shell';
const INTERFACE_XML = `
<node>
  <interface name="com.varnel.Tessel.Shell">
    <method name="FrontWindow">
      <arg type="a{sv}" direction="out" name="window"/>
    </method>
    <method name="Windows">
      <arg type="aa{sv}" direction="out" name="windows"/>
    </method>
    <method name="Pointer">
      <arg type="i" direction="out" name="x"/>
      <arg type="i" direction="out" name="y"/>
    </method>
    <method name="MovePointer">
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
    </method>
    <signal name="FrontWindowChanged">
      <arg type="a{sv}" name="window"/>
    </signal>
  </interface>
</node>`;

// How often, and how many times, a move is looked for before its answer.
const MOVE_CHECK_MS = 2;
const MOVE_CHECKS = 50;

// What the focused window's record depends on; any of these changing sends
// the record again.
const WINDOW_CHANGES = [
    'position-changed', 'size-changed', 'notify::title', 'notify::wm-class',
    'notify::gtk-application-id',
];

function text(value) {
    return new GLib.Variant('s', value || '');
}

function windowRecord(window) {
    if (!window)
        return {};
    const record = {
        'wm-class': text(window.get_wm_class()),
        'wm-class-instance': text(window.get_wm_class_instance()),
        'gtk-application-id': text(window.get_gtk_application_id()),
        'sandboxed-app-id': text(window.get_sandboxed_app_id()),
        'title': text(window.get_title()),
        'pid': new GLib.Variant('i', window.get_pid()),
        'wayland': new GLib.Variant('b',
            window.get_client_type() === Meta.WindowClientType.WAYLAND),
    };
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    // A window-backed app has an invented id ("window:12"), no desktop entry.
    if (app && !app.is_window_backed())
        record['desktop-id'] = text(app.get_id());
    const frame = window.get_frame_rect();
    record['frame'] = new GLib.Variant('(iiii)',
        [frame.x, frame.y, frame.width, frame.height]);
    return record;
}

class FrontWindowService {
    constructor() {
        this._impl = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._window = null;
        this._windowSignals = [];
        this._focusSignal = 0;
        this._nameId = 0;
    }

    enable() {
        this._impl.export(Gio.DBus.session, OBJECT_PATH);
        this._focusSignal = global.display.connect('notify::focus-window',
            () => this._follow(global.display.focus_window));
        this._follow(global.display.focus_window);
        this._nameId = Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null, null);
    }

    disable() {
        if (this._nameId)
            Gio.bus_unown_name(this._nameId);
        this._nameId = 0;
        if (this._focusSignal)
            global.display.disconnect(this._focusSignal);
        this._focusSignal = 0;
        this._forgetWindow();
        this._impl.unexport();
    }

    FrontWindow() {
        return windowRecord(global.display.focus_window);
    }

    Windows() {
        return global.display.list_all_windows()
            .filter(window => !window.is_skip_taskbar())
            .map(windowRecord);
    }

    Pointer() {
        const [x, y] = global.get_pointer();
        return [x, y];
    }

    // The seat moves the pointer on its input thread, in order with the
    // events RemoteDesktop queues after it, so a press that follows lands
    // here (after a motion, which makes mutter find the window under the
    // pointer). The answer waits until the move shows, so that Pointer tells
    // the new place at once; a point off every monitor never shows, and the
    // wait ends after MOVE_CHECKS.
    MovePointerAsync([x, y], invocation) {
        Clutter.get_default_backend().get_default_seat().warp_pointer(x, y);
        let checks = 0;
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, MOVE_CHECK_MS, () => {
            const [nowX, nowY] = global.get_pointer();
            if ((nowX === x && nowY === y) || ++checks >= MOVE_CHECKS) {
                invocation.return_value(null);
                return GLib.SOURCE_REMOVE;
            }
            return GLib.SOURCE_CONTINUE;
        });
    }

    _follow(window) {
        if (window === this._window)
            return;
        this._forgetWindow();
        this._window = window;
        if (window) {
            this._windowSignals = WINDOW_CHANGES.map(
                name => window.connect(name, () => this._tell()));
            this._windowSignals.push(window.connect('unmanaged',
                () => this._follow(null)));
        }
        this._tell();
    }

    _forgetWindow() {
        if (this._window) {
            for (const id of this._windowSignals)
                this._window.disconnect(id);
        }
        this._windowSignals = [];
        this._window = null;
    }

    _tell() {
        this._impl.emit_signal('FrontWindowChanged',
            new GLib.Variant('(a{sv})', [windowRecord(this._window)]));
    }
}

class Extension {
    enable() {
        this._service = new FrontWindowService();
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}

function init() {
    return new Extension();
}
