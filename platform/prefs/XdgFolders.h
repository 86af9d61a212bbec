#pragma once
// The user's base folders as the XDG base-directory rules name them. Looked
// up on every call, so tests can point the variables at temporary folders.
// A variable counts only when it holds an absolute path; otherwise the
// default under the home folder is used. Empty when no home folder is known.

#include <string>

namespace vnl::prefs {

class XdgFolders {
  public:
    static std::string configHome();  // $XDG_CONFIG_HOME, default ~/.config
    static std::string dataHome();    // $XDG_DATA_HOME, default ~/.local/share
    static std::string stateHome();   // $XDG_STATE_HOME, default ~/.local/state
    // $HOME, else the password database's entry.
    static std::string home();

  private:
    static std::string folder(const char* variable, const char* underHome);
};

}  // namespace vnl::prefs
