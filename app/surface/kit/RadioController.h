#pragma once
// Groups the single buttons of a window: its value is the tag of the button
// pressed last, it lights that button and tells its delegate. Only managed
// buttons are switched by the value; every pressed button is still lit.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/surface/kit/ImageStateButton.h"
#include "app/surface/kit/SurfaceView.h"

namespace vnl::surface {

class RadioController : public QObject, public SurfaceView {
  public:
    using Delegate = std::function<void(RadioController& controller, std::int64_t value)>;

    explicit RadioController(QObject* parent = nullptr);

    // The button's action becomes this controller's handleRadioButtons.
    void addButton(ImageStateButton& button);
    const std::vector<QPointer<ImageStateButton>>& buttons() const { return buttons_; }
    void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }

    std::int64_t value() const { return value_; }
    // Managed buttons tagged `value` on, all other managed buttons off.
    void setInitialValue(std::int64_t value);
    // Managed buttons of the old value off, of the new value on; others unchanged.
    void setValue(std::int64_t value);
    // The sender lights, becomes the value, and the delegate is told (also
    // when the value did not change).
    void handleRadioButtons(ImageStateButton& sender);

    void awakeFromLayout() override;

  private:
    std::vector<QPointer<ImageStateButton>> buttons_;
    Delegate delegate_;
    std::int64_t value_ = 0;
};

}  // namespace vnl::surface
