#pragma once
// The titles of TesselQV's windows and the preference keys of their stored
// places, as the session tests look for them.

namespace vnl::app {

inline constexpr char kKyWindowTitle[] = "Tessel 24-Channel Unit";
inline constexpr char kSummaryTitle[] = "Keyset Summary";
inline constexpr char kInspectorPlaceKey[] = "NSWindow Frame VNLInsPos";

}  // namespace vnl::app
