#pragma once
// A two-state button drawn with pictures: its image when off, its alternate
// image when on (kept with their names), with an optional title (in the
// legend ink of the picture shown unless given a colour). Buttons that
// stand for one control carry (on-screen group << 8) | control as their tag. A
// click toggles the state and sends the action once.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <cstdint>
#include <optional>
#include <string>

#include "app/surface/kit/LegendInk.h"
#include "app/surface/kit/SurfaceView.h"

namespace vnl::surface {

class ImageCatalog;

class ImageStateButton : public QAbstractButton, public SurfaceView {
  public:
    static constexpr int kControlBits = 8;
    static constexpr std::int64_t kControlMask = 0xFF;

    ImageStateButton(const ImageCatalog& images, QWidget* parent = nullptr);

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    std::int64_t groupID() const { return tag_ >> kControlBits; }
    std::int64_t controlIndex() const { return tag_ & kControlMask; }
    bool matchesGroup(std::int64_t group, std::int64_t control) const;

    bool state() const { return isChecked(); }
    void setState(bool on) { setChecked(on); }

    // Switched by a radio controller's value (plain buttons); LCD and display
    // buttons follow their notifications instead.
    bool isManaged() const { return managed_; }
    void setManaged(bool managed) { managed_ = managed; }

    void setImage(const std::string& name);
    void setAlternateImage(const std::string& name);
    const std::string& imageName() const { return imageName_; }
    const std::string& alternateImageName() const { return alternateImageName_; }
    const std::string& shownImageName() const;

    // Buttons that follow the finish record their picture names when their
    // layout is loaded and switch to the pictures of a finish where both exist.
    void setFollowsFinish(bool follows) { followsFinish_ = follows; }
    void awakeFromLayout() override;
    void applyFinish(HardwareFinish finish) override;

    void setTitleColor(const QColor& color);
    // The ink the title is drawn in now.
    QColor titleColor() const;

    // A selection anywhere: on for its own address, off (when on) for any other.
    void followSelection(std::int64_t group, std::int64_t control);

    const ImageCatalog& images() const { return images_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void drawTitle(QPainter& painter) const;

  private:
    const ImageCatalog& images_;
    std::int64_t tag_ = 0;
    bool managed_ = false;
    bool followsFinish_ = false;
    std::string loadedImageName_;
    std::string loadedAlternateImageName_;
    std::string imageName_;
    std::string alternateImageName_;
    QPixmap image_;
    QPixmap alternateImage_;
    std::optional<QColor> titleColor_;
    QColor imageInk_ = LegendInk::kWithoutPicture;
    QColor alternateImageInk_ = LegendInk::kWithoutPicture;
};

}  // namespace vnl::surface
