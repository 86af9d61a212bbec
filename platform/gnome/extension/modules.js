// The extension as GNOME Shell 45 and later load it: an ES module whose
// default export is the shell's Extension class, made with the extension's
// folder.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

@FRONT_WINDOW_SERVICE@
export default class TesselFrontWindow extends Extension {
    enable() {
        this._service = new FrontWindowService(this.path);
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}
