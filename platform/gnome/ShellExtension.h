#pragma once
// The names under which our GNOME Shell extension (extension/ beside this
// file) serves the window in front on the session bus.

namespace vnl::gnome::shell_extension {

inline constexpr const char* kUuid = "tessel-front-window@varnel.com";
inline constexpr const char* kBusName = "com.varnel.Tessel.Shell";
inline constexpr const char* kObjectPath = "/com/varnel/Tessel/Shell";
inline constexpr const char* kInterface = "com.varnel.Tessel.Shell";

// Methods and the signal; see extension/FrontWindowService.js. Follow answers
// like FrontWindow and sends the caller every change after it.
inline constexpr const char* kFollow = "Follow";                          // -> a{sv}
inline constexpr const char* kFrontWindow = "FrontWindow";                // -> a{sv}
inline constexpr const char* kWindows = "Windows";                        // -> aa{sv}
inline constexpr const char* kPointer = "Pointer";                        // -> ii
inline constexpr const char* kMovePointer = "MovePointer";                // ii ->
inline constexpr const char* kFrontWindowChanged = "FrontWindowChanged";  // a{sv}

}  // namespace vnl::gnome::shell_extension
