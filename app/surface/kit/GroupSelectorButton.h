#pragma once
// A group selector under an LCD button of the 24-channel unit: it shows the
// colour of the button's group (or the off picture) and, while picked, an
// outline around that picture.

#include <cstdint>
#include <optional>

#include "app/surface/kit/ImageStateButton.h"

namespace vnl::surface {

class GroupSelectorButton : public ImageStateButton {
  public:
    static constexpr std::int64_t kColorSlots = 8;

    using ImageStateButton::ImageStateButton;

    // The picture of a group's colour slot 0-7; a slot outside that range (as a
    // stored keyset may hold) or none shows the off picture.
    void showColorSlot(std::optional<std::int64_t> slot);

    static std::string imageNameForSlot(std::optional<std::int64_t> slot);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vnl::surface
