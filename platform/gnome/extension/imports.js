// The extension as GNOME Shell 43 and 44 load it: a script of the legacy
// importer, whose init() returns the object the shell enables and disables.
'use strict';

const {Clutter, Gio, GLib, Meta, Shell} = imports.gi;

@FRONT_WINDOW_SERVICE@
class TesselFrontWindow {
    constructor(path) {
        this._path = path;
        this._service = null;
    }

    enable() {
        this._service = new FrontWindowService(this._path);
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}

function init(extension) {
    return new TesselFrontWindow(extension.path);
}
