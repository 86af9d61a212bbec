// Tells the Tessel suite's own programs which window has the focus, over the
// session bus.
//
// Wayland gives no client a way to learn which window is in front, and GNOME
// Shell offers no public interface for it, so the shell itself says it: the
// focused window's application (Shell's desktop id beside what the window
// says of itself, so that the suite resolves a native and an X window of one
// application alike), its frame, every change of either, the windows that
// run, and the pointer: where it is, and a move to a point, which mutter's
// RemoteDesktop interface cannot make without a screen cast.
//
// GNOME answers such questions only to callers it names (Introspect's
// GetWindows answers "not allowed" to an ordinary program), and so does this
// service: a caller is judged by the program its process runs, as the bus
// and the kernel tell it, which must be one of those the suite's installer
// listed in the file `callers` beside the extension. Everyone else gets
// AccessDenied. Changes of the window in front go only to the callers that
// asked to follow them (Follow), never to the whole bus, and a window's
// title only where the suite matches titles: the application in front's
// windows.
//
// This file is the whole of the logic. Each generation of GNOME Shell has a
// head of its own (the legacy importer's for 43 and 44, ES modules' from 45
// on) that gives it Clutter, Gio, GLib, Meta and Shell and starts it.

const BUS_NAME = 'com.varnel.Tessel.Shell';
const OBJECT_PATH = '/com/varnel/Tessel/Shell';
const INTERFACE_NAME = 'com.varnel.Tessel.Shell';
const INTERFACE_XML = `
<node>
  <interface name="com.varnel.Tessel.Shell">
    <method name="Follow">
      <arg type="a{sv}" direction="out" name="window"/>
    </method>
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

const BUS_DAEMON = 'org.freedesktop.DBus';
const BUS_DAEMON_PATH = '/org/freedesktop/DBus';
const ACCESS_DENIED = 'org.freedesktop.DBus.Error.AccessDenied';
const LIMITS_EXCEEDED = 'org.freedesktop.DBus.Error.LimitsExceeded';

// The programs answered, one absolute path a line; lines past MAX_CALLERS
// are not read.
const CALLERS_FILE = 'callers';
const MAX_CALLERS = 64;
// Verdicts are kept per connection until it leaves the bus; past this many
// the memory starts afresh.
const MAX_VERDICTS = 256;
// Only the suite's programs follow, a few connections in all.
const MAX_FOLLOWERS = 16;
// Refused calls are logged at most once an interval, with their count.
const REFUSAL_LOG_INTERVAL_US = 10 * 1000 * 1000;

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

// withTitle: only the application in front's windows carry their titles.
function windowRecord(window, withTitle) {
    if (!window)
        return {};
    const record = {
        'wm-class': text(window.get_wm_class()),
        'wm-class-instance': text(window.get_wm_class_instance()),
        'gtk-application-id': text(window.get_gtk_application_id()),
        'sandboxed-app-id': text(window.get_sandboxed_app_id()),
        'pid': new GLib.Variant('i', window.get_pid()),
        'wayland': new GLib.Variant('b',
            window.get_client_type() === Meta.WindowClientType.WAYLAND),
    };
    if (withTitle)
        record['title'] = text(window.get_title());
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    // A window-backed app has an invented id ("window:12"), no desktop entry.
    if (app && !app.is_window_backed())
        record['desktop-id'] = text(app.get_id());
    const frame = window.get_frame_rect();
    record['frame'] = new GLib.Variant('(iiii)',
        [frame.x, frame.y, frame.width, frame.height]);
    return record;
}

// The program a process runs, as the kernel names it. A program replaced on
// disk since it started (the suite updated while it runs) keeps its path.
function programOf(pid) {
    return GLib.file_read_link(`/proc/${pid}/exe`).replace(/ \(deleted\)$/, '');
}

// GNOME 48 gives the seat through the stage's context; 43 through Clutter.
function defaultSeat() {
    const context = global.stage.context;
    const backend = context ? context.get_backend() : Clutter.get_default_backend();
    return backend.get_default_seat();
}

// Judges each caller once per connection: the bus tells the process behind
// it, the process's executable must be on the installer's list. Unlike
// GNOME's own checks, unsafe mode lets no one else in: nothing of the
// suite needs it.
class CallerCheck {
    constructor(folder) {
        this._callersPath = GLib.build_filenamev([folder, CALLERS_FILE]);
        this._verdicts = new Map();
        this._refusals = 0;
        this._lastRefused = '';
        this._lastRefusalLog = 0;
    }

    // Runs answer() for one of the suite's programs, else answers
    // AccessDenied.
    judge(invocation, answer) {
        const sender = invocation.get_sender();
        const verdict = this._verdicts.get(sender);
        if (verdict !== undefined) {
            this._conclude(verdict, invocation, answer);
            return;
        }
        Gio.DBus.session.call(BUS_DAEMON, BUS_DAEMON_PATH, BUS_DAEMON,
            'GetConnectionUnixProcessID', new GLib.Variant('(s)', [sender]),
            new GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1, null,
            (connection, result) => {
                const judged = this._judgeProcess(connection, result);
                if (this._verdicts.size >= MAX_VERDICTS)
                    this._verdicts.clear();
                this._verdicts.set(sender, judged);
                this._conclude(judged, invocation, answer);
            });
    }

    forget(name) {
        this._verdicts.delete(name);
    }

    _judgeProcess(connection, result) {
        try {
            const [pid] = connection.call_finish(result).deepUnpack();
            const program = programOf(pid);
            return {allowed: this._callers().includes(program), program: `${program} (pid ${pid})`};
        } catch (e) {
            return {allowed: false, program: `a process that could not be told (${e.message})`};
        }
    }

    _callers() {
        try {
            const [, contents] = GLib.file_get_contents(this._callersPath);
            return new TextDecoder().decode(contents).split('\n')
                .slice(0, MAX_CALLERS)
                .filter(line => line.startsWith('/'));
        } catch (e) {
            return [];
        }
    }

    _conclude(verdict, invocation, answer) {
        if (verdict.allowed) {
            answer();
            return;
        }
        const method = invocation.get_method_name();
        this._noteRefusal(`${method} from ${verdict.program}`);
        invocation.return_dbus_error(ACCESS_DENIED,
            `access denied: ${method} answers only the Tessel suite's own programs`);
    }

    _noteRefusal(what) {
        this._refusals++;
        this._lastRefused = what;
        const now = GLib.get_monotonic_time();
        if (now - this._lastRefusalLog < REFUSAL_LOG_INTERVAL_US)
            return;
        this._lastRefusalLog = now;
        console.warn(`Tessel front window: refused ${this._refusals} call(s) from ` +
            `programs that are not the Tessel suite's (the last: ${this._lastRefused}); ` +
            `the programs answered are listed in ${this._callersPath}`);
        this._refusals = 0;
    }
}

class FrontWindowService {
    // folder: the extension's own, which holds the list of callers.
    constructor(folder) {
        this._impl = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._check = new CallerCheck(folder);
        this._followers = new Set();
        this._window = null;
        this._windowSignals = [];
        this._focusSignal = 0;
        this._leftSignal = 0;
        this._nameId = 0;
    }

    enable() {
        // A connection that leaves is neither judged nor told any more.
        this._leftSignal = Gio.DBus.session.signal_subscribe(BUS_DAEMON, BUS_DAEMON,
            'NameOwnerChanged', BUS_DAEMON_PATH, null, Gio.DBusSignalFlags.NONE,
            (connection, sender, path, iface, signal, parameters) => {
                const [name, oldOwner_, newOwner] = parameters.deepUnpack();
                if (newOwner === '') {
                    this._check.forget(name);
                    this._followers.delete(name);
                }
            });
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
        if (this._leftSignal)
            Gio.DBus.session.signal_unsubscribe(this._leftSignal);
        this._leftSignal = 0;
        this._followers.clear();
    }

    // The window in front now; every change after it comes to the caller as
    // FrontWindowChanged, in order after this answer.
    FollowAsync(parameters, invocation) {
        this._check.judge(invocation, () => {
            const follower = invocation.get_sender();
            if (!this._followers.has(follower) && this._followers.size >= MAX_FOLLOWERS) {
                invocation.return_dbus_error(LIMITS_EXCEEDED,
                    `at most ${MAX_FOLLOWERS} connections follow the window in front`);
                return;
            }
            this._followers.add(follower);
            invocation.return_value(
                new GLib.Variant('(a{sv})', [windowRecord(this._window, true)]));
        });
    }

    FrontWindowAsync(parameters, invocation) {
        this._check.judge(invocation, () => invocation.return_value(
            new GLib.Variant('(a{sv})', [windowRecord(global.display.focus_window, true)])));
    }

    WindowsAsync(parameters, invocation) {
        this._check.judge(invocation, () => {
            const front = global.display.focus_window;
            const frontPid = front ? front.get_pid() : null;
            const windows = global.display.list_all_windows()
                .filter(window => !window.is_skip_taskbar())
                .map(window => windowRecord(window, window.get_pid() === frontPid));
            invocation.return_value(new GLib.Variant('(aa{sv})', [windows]));
        });
    }

    PointerAsync(parameters, invocation) {
        this._check.judge(invocation, () => {
            const [x, y] = global.get_pointer();
            invocation.return_value(new GLib.Variant('(ii)', [x, y]));
        });
    }

    // The seat moves the pointer on its input thread, in order with the
    // events RemoteDesktop queues after it, so a press that follows lands
    // here (after a motion, which makes mutter find the window under the
    // pointer). The answer waits until the move shows, so that Pointer tells
    // the new place at once; a point off every monitor never shows, and the
    // wait ends after MOVE_CHECKS.
    MovePointerAsync([x, y], invocation) {
        this._check.judge(invocation, () => {
            defaultSeat().warp_pointer(x, y);
            let checks = 0;
            GLib.timeout_add(GLib.PRIORITY_DEFAULT, MOVE_CHECK_MS, () => {
                const [nowX, nowY] = global.get_pointer();
                if ((nowX === x && nowY === y) || ++checks >= MOVE_CHECKS) {
                    invocation.return_value(null);
                    return GLib.SOURCE_REMOVE;
                }
                return GLib.SOURCE_CONTINUE;
            });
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
        if (this._followers.size === 0)
            return;
        const record = new GLib.Variant('(a{sv})', [windowRecord(this._window, true)]);
        for (const follower of this._followers) {
            try {
                Gio.DBus.session.emit_signal(follower, OBJECT_PATH, INTERFACE_NAME,
                    'FrontWindowChanged', record);
            } catch (e) {
                this._followers.delete(follower);
            }
        }
    }
}
