/*
 * Installs the extension: install picks the variant folder for the shell's major version with
 * variantFor, copies its regular files into the user's extensions folder with writeFile's
 * write-beside-and-rename, merges the callers file with withCallers, then enables the extension
 * through ShellExtensionSwitch. Each step that fails adds a note to the Outcome and returns at
 * once, and each step that succeeds adds a done line. The running shell is asked only on Wayland:
 * settledReport polls it until it leaves Off or kStartWait runs out, and tellReport turns its
 * report into a note or a done line. The `changed` flag from copying is carried to that last step,
 * because a shell that runs the extension runs the copy it loaded at login.
 */
#include "platform/gnome/ShellExtensionInstaller.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/gnome/ShellExtension.h"
#include "platform/gnome/ShellExtensionSwitch.h"

namespace vnl::gnome {
namespace {

namespace fs = std::filesystem;
using State = ShellExtensionSwitch::Report::State;

// GNOME's error as the user reads it: on one line, and not a page of it.
constexpr std::size_t kMaxErrorLength = 300;

// Held as a std::string so that it joins with + in the messages below.
const std::string kUuid = shell_extension::kUuid;
// What a user meets without the extension.
const std::string kWithoutIt =
    "on GNOME on Wayland the keyset follows X applications only and mouse actions at a point "
    "are dropped";
const std::string kUntilThen = "until then, " + kWithoutIt;

// Gives nullopt only when the file cannot be opened; an empty file gives an empty string, so
// writeFile can tell an empty file from a missing one.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written beside its place and renamed into it, so that the shell never
// reads half a file; `changed` tells whether it differs from what was there.
std::optional<std::string> writeFile(const fs::path& path, const std::string& text, bool& changed) {
    // A missing file always counts as changed, so even an empty text creates it; an identical file
    // is not written at all.
    const auto before = readFile(path);
    changed = !before || *before != text;
    if (!changed) {
        return std::nullopt;
    }
    // The temporary name starts with a dot in the same folder, e.g. extension.js is first written
    // as .extension.js.new, so the rename stays within one folder.
    const fs::path beside = path.parent_path() / ("." + path.filename().string() + ".new");
    std::ofstream out(beside, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    std::error_code error;
    // The rename happens only when the stream still reports success after close; a failed write or
    // rename removes the leftover temporary, and `error` is reused for that removal.
    if (out) {
        fs::rename(beside, path, error);
    }
    if (!out || error) {
        fs::remove(beside, error);
        return "cannot write " + path.string();
    }
    return std::nullopt;
}

// Copies only the variant's regular files, one level deep; subfolders and unreadable files are
// skipped, and the first write that fails stops the copy with earlier files already in place.
// `changed` is set only once the folder exists, and it ends true if any file was new or different.
std::optional<std::string> copyFiles(const fs::path& variant, const fs::path& folder,
                                     bool& changed) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return "cannot make " + folder.string() + ": " + error.message();
    }
    changed = false;
    // With an error_code the iterator yields nothing when the variant cannot be opened, and that
    // error is reported only after the loop.
    for (const fs::directory_entry& entry : fs::directory_iterator(variant, error)) {
        const auto text = entry.is_regular_file() ? readFile(entry.path()) : std::nullopt;
        if (!text) {
            continue;
        }
        bool fileChanged = false;
        if (auto failed = writeFile(folder / entry.path().filename(), *text, fileChanged)) {
            return failed;
        }
        changed = changed || fileChanged;
    }
    if (error) {
        return "cannot read " + variant.string() + ": " + error.message();
    }
    return std::nullopt;
}

// Splits at '\n' and keeps a last line that has none, e.g. "a\n\nb" gives "a", "" and "b". It
// stops after kMaxCallers lines, so the rest of a longer text is not read.
std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> found;
    while (!text.empty() && found.size() < ShellExtensionInstaller::kMaxCallers) {
        const auto end = text.find('\n');
        found.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return found;
}

// The callers of another installation stay while their programs exist.
std::optional<std::string> writeCallers(const fs::path& folder,
                                        const std::vector<fs::path>& programs) {
    // Only absolute paths that still exist stay from the old file; relative or vanished entries
    // are dropped, and a file that cannot be read counts as empty.
    std::string stillThere;
    for (const std::string& line :
         lines(readFile(folder / ShellExtensionInstaller::kCallersFile).value_or(std::string()))) {
        std::error_code error;
        if (line.starts_with('/') && fs::exists(line, error)) {
            stillThere += line + "\n";
        }
    }
    // The kernel names a process's program with every link resolved.
    std::vector<fs::path> resolved;
    for (const fs::path& program : programs) {
        std::error_code error;
        // weakly_canonical resolves links in the part of the path that exists, so entries match
        // the kernel's name; on error the path is kept as given.
        const fs::path canonical = fs::weakly_canonical(program, error);
        resolved.push_back(error ? program : canonical);
    }
    bool changed = false;
    // The callers file's own change is not passed back, so only the copied files decide `changed`.
    return writeFile(folder / ShellExtensionInstaller::kCallersFile,
                     ShellExtensionInstaller::withCallers(stillThere, resolved), changed);
}

// A shell that knows the extension turns it on as soon as it reads the
// settings; what it says until then is not its last word.
ShellExtensionSwitch::Report settledReport(const std::string& busAddress) {
    // Polls every kStartPoll for up to kStartWait, and only while the shell says Off; any other
    // state, NoShell included, returns at once.
    const auto limit = std::chrono::steady_clock::now() + ShellExtensionInstaller::kStartWait;
    auto report = ShellExtensionSwitch::report(kUuid, busAddress);
    while (report.state == State::Off && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(ShellExtensionInstaller::kStartPoll);
        report = ShellExtensionSwitch::report(kUuid, busAddress);
    }
    return report;
}

// Tabs and line breaks become spaces, and text beyond kMaxErrorLength bytes is cut and marked with
// "…", e.g. a 400-byte error keeps its first 300 bytes.
std::string oneLine(std::string text) {
    std::ranges::replace_if(
        text, [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    if (text.size() > kMaxErrorLength) {
        text.resize(kMaxErrorLength);
        text += "…";
    }
    return text;
}

// What the running shell said, in the user's words, with what to do.
void tellReport(const ShellExtensionSwitch::Report& report, bool changed,
                ShellExtensionInstaller::Outcome& outcome) {
    // The version comes from the running shell's report and is left out when the shell did not
    // give it.
    const std::string shell =
        report.shellVersion.empty() ? "GNOME Shell" : "GNOME Shell " + report.shellVersion;
    const std::string again = "log out and in again to load the copy just installed; ";
    switch (report.state) {
        // No shell answered on the bus, so nothing more is said.
        case State::NoShell:
            return;
        // With the files unchanged, the copy the shell runs is the one just written; after a
        // change it still runs the old one until the next login.
        case State::Running:
            if (changed) {
                outcome.notes.push_back(shell +
                                        " runs the copy of the extension it loaded at login: "
                                        "log out and in again to run the one just installed");
            } else {
                outcome.done.push_back(shell + " runs the extension");
            }
            return;
        case State::NotLoaded:
            outcome.notes.push_back(shell + " has not loaded the new extension " + kUuid +
                                    ": it loads it at the next login, so log out and in again; " +
                                    kUntilThen);
            return;
        // Off is what stays after settledReport's wait, so the settings alone did not start it.
        case State::Off:
            outcome.notes.push_back(
                shell + " has the extension " + kUuid +
                " turned off although GNOME's settings enable it: turn it on in the Extensions "
                "application (or run: gnome-extensions enable " +
                kUuid + "); " + kUntilThen);
            return;
        case State::OutOfDate:
            outcome.notes.push_back(shell + " reports the extension " + kUuid +
                                    " out of date: the copy it loaded at login was not made "
                                    "for this version; " +
                                    again + kUntilThen);
            return;
        case State::Failed:
            outcome.notes.push_back(shell + " could not start the extension " + kUuid + " (\"" +
                                    oneLine(report.error) + "\"): " + again +
                                    "if it fails again, GNOME Shell's log (journalctl --user "
                                    "-b) tells more; " +
                                    kUntilThen);
            return;
    }
}

}  // namespace

ShellExtensionInstaller::Outcome ShellExtensionInstaller::install(const Request& request) {
    Outcome outcome;
    // Without a version no variant can be chosen, so nothing is written.
    if (!request.shellVersion) {
        outcome.notes.push_back(
            "GNOME Shell did not tell its version (gnome-shell --version), so the suite's GNOME "
            "Shell extension, which comes for each version, was not installed; " +
            kWithoutIt);
        return outcome;
    }
    const int version = *request.shellVersion;
    // e.g. variants 43 and 45 give 43 for shell 44 and 45 for shell 48; shell 42 gets none.
    const auto variant = variantFor(request.variants, version);
    if (!variant) {
        outcome.notes.push_back("GNOME Shell " + std::to_string(version) +
                                " is older than any the suite's GNOME Shell extension is made "
                                "for, so it was not installed; " +
                                kWithoutIt);
        return outcome;
    }
    const fs::path folder = request.extensions / kUuid;
    bool changed = false;
    // The callers are written only after every file has been copied; a failure in either step
    // stops before anything is enabled.
    auto failed = copyFiles(*variant, folder, changed);
    if (!failed) {
        failed = writeCallers(folder, request.callers);
    }
    if (failed) {
        outcome.notes.push_back("the GNOME Shell extension could not be installed (" + *failed +
                                "); " + kUntilThen);
        return outcome;
    }
    outcome.done.push_back("installed the GNOME Shell extension " + kUuid + " for GNOME Shell " +
                           std::to_string(version) + " in " + folder.string());
    // enable returns a message only when it fails.
    if (auto notEnabled = ShellExtensionSwitch::enable(kUuid)) {
        outcome.notes.push_back("the GNOME Shell extension is installed but not enabled: " +
                                *notEnabled);
        return outcome;
    }
    outcome.done.push_back("enabled the GNOME Shell extension " + kUuid + " in GNOME's settings");
    // Compared with false, so a setting that cannot be read (nullopt) is taken as allowed and
    // installing goes on.
    if (ShellExtensionSwitch::userExtensionsAllowed() == false) {
        outcome.notes.push_back(
            "GNOME Shell has the user's extensions turned off (org.gnome.shell "
            "disable-user-extensions), so it runs none, the suite's included: turn them on in "
            "the Extensions application (or run: gsettings set org.gnome.shell "
            "disable-user-extensions false); " +
            kUntilThen);
        return outcome;
    }
    // Outside Wayland the running shell is not asked, so the outcome ends with the extension
    // enabled.
    if (request.wayland) {
        tellReport(settledReport(request.busAddress), changed, outcome);
    }
    return outcome;
}

// A folder counts only if its whole name is a decimal number: "45" counts, but "45a", "x" or a
// plain file named "45" do not. bestFirst starts at 0, so a folder named 0 or a negative number
// never wins, and a variants folder that cannot be read gives nothing.
std::optional<fs::path> ShellExtensionInstaller::variantFor(const fs::path& variants,
                                                            int shellVersion) {
    std::optional<fs::path> best;
    int bestFirst = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(variants, error)) {
        const std::string name = entry.path().filename().string();
        int first = 0;
        const auto [end, parsed] = std::from_chars(name.data(), name.data() + name.size(), first);
        if (parsed == std::errc{} && end == name.data() + name.size() && entry.is_directory() &&
            first <= shellVersion && first > bestFirst) {
            best = entry.path();
            bestFirst = first;
        }
    }
    return best;
}

// Old lines keep their order, with duplicates and relative entries dropped. Each program is then
// erased and appended, so one already listed moves to the end as the newest, and repeated programs
// collapse into one. Trimming drops entries from the front, e.g. 63 listed plus 3 new programs
// make 66, and the first 2 go. Every line ends in '\n', and an empty list gives an empty string.
std::string ShellExtensionInstaller::withCallers(std::string_view listed,
                                                 const std::vector<fs::path>& programs) {
    std::vector<std::string> callers;
    for (std::string& line : lines(listed)) {
        if (line.starts_with('/') && std::ranges::find(callers, line) == callers.end()) {
            callers.push_back(std::move(line));
        }
    }
    for (const fs::path& program : programs) {
        std::erase(callers, program.string());
        callers.push_back(program.string());
    }
    if (callers.size() > kMaxCallers) {
        callers.erase(callers.begin(),
                      callers.begin() + static_cast<std::ptrdiff_t>(callers.size() - kMaxCallers));
    }
    std::string text;
    for (const std::string& caller : callers) {
        text += caller + "\n";
    }
    return text;
}

}  // namespace vnl::gnome
