#pragma once
// Where the installer takes the components from and where it puts them.
//
// The application carries the components in its "Helpers" folder, beside the
// program: the driver plug-in with its information dictionary, the support
// folder "Varnel" (the background agent, its launcher and the MIDI server,
// which the agent starts when it finds none running), the login item's
// desktop-entry template and the application's own desktop entry. They go to
// the user's folders: the plug-in to
// "$XDG_DATA_HOME/vnl/MIDI Drivers/", the support folder to
// "$XDG_DATA_HOME/Varnel/", the application's desktop entry to
// "$XDG_DATA_HOME/applications/" (through it the driver and the agent know
// the application in front as ours), the login item to
// "$XDG_CONFIG_HOME/autostart/"; the MIDI server started by the installer
// logs to "$XDG_STATE_HOME/vnl/".

#include <filesystem>
#include <string>

namespace vnl::shell {

struct InstallLocations {
    static constexpr char kSupportFolderName[] = "Varnel";
    static constexpr char kLoginItemTemplate[] = "TesselLauncher.desktop.in";
    static constexpr char kLoginItemEntry[] = "TesselLauncher.desktop";
    static constexpr char kMidiServerProgram[] = "midi-server";
    static constexpr char kDesktopEntry[] = "TesselQV.desktop";
    // A folder named after the extension's uuid.
    static constexpr char kShellExtension[] = "tessel-front-window@varnel.com";
    // The GNOME Shell extension the application carries: one folder per
    // generation of GNOME Shell.
    static constexpr char kShellExtensionVariants[] = "gnome-shell-extension";

    std::filesystem::path helpers;
    std::filesystem::path driversFolder;
    // The folder that holds the support folder.
    std::filesystem::path supportParent;
    std::filesystem::path autostartFolder;
    std::filesystem::path applicationsFolder;
    std::filesystem::path shellExtensionsFolder;  // GNOME Shell's, of the user
    std::filesystem::path logFolder;

    // The application's own Helpers folder and the user's folders as the XDG
    // variables name them now.
    static InstallLocations forUser();
    static InstallLocations forUser(std::filesystem::path helpers);

    // Every folder is an absolute path (there is a home folder to install into).
    bool usable() const;
    std::filesystem::path supportFolder() const { return supportParent / kSupportFolderName; }
    std::filesystem::path loginItemEntry() const { return autostartFolder / kLoginItemEntry; }
    std::filesystem::path desktopEntry() const { return applicationsFolder / kDesktopEntry; }
    std::filesystem::path shellExtension() const { return shellExtensionsFolder / kShellExtension; }
    // The MIDI server the application carries, and the installed copy.
    std::filesystem::path carriedMidiServer() const {
        return helpers / kSupportFolderName / kMidiServerProgram;
    }
    std::filesystem::path installedMidiServer() const {
        return supportFolder() / kMidiServerProgram;
    }
    // The information dictionary of a component: "<name without extension>.plist"
    // beside it.
    static std::filesystem::path infoDictionaryOf(const std::filesystem::path& component);
};

}  // namespace vnl::shell
