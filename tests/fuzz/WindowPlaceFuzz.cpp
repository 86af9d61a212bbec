// A window's stored place as a settings file holds it (a damaged, hand-edited
// or copied file included): the strict reader, then the reach test on two
// screens side by side for the application's window sizes. Whatever the text,
// a place read is within the screens' coordinates, and a place pulled into
// reach is one the reach test keeps.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdlib>
#include <string_view>

#include "app/shell/WindowFramePlace.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::shell::WindowFramePlace;

struct Shape {
    QSize frame;
    int handle;
    int titles;
};

// The inspector with its menu bar, the main window, a picture window.
constexpr std::array kShapes{Shape{{482, 640}, 56, 300}, Shape{{808, 632}, 32, 0},
                             Shape{{1180, 610}, 32, 0}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto place =
        WindowFramePlace::parsePlace({reinterpret_cast<const char*>(data), size});
    if (!place) {
        return 0;
    }
    vnl::fuzz::require(std::abs(place->x()) <= WindowFramePlace::kFarthestPlace &&
                       std::abs(place->y()) <= WindowFramePlace::kFarthestPlace);
    const QList<QRect> screens{QRect(0, 0, 1920, 1200), QRect(1920, 0, 1280, 1024)};
    for (const Shape& shape : kShapes) {
        const QPoint reachable =
            WindowFramePlace::inReach(*place, shape.frame, shape.handle, screens, shape.titles);
        vnl::fuzz::require(WindowFramePlace::inReach(reachable, shape.frame, shape.handle,
                                                     screens, shape.titles) == reachable);
    }
    return 0;
}
