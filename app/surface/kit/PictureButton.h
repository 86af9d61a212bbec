#pragma once
// One picture with several selectable parts (jog and shuttle, cursor pad,
// joystick, a trackball and its ring). Each part has an outline from the
// picture-button description; a press finds the part under the pointer (the
// first outline, in part order, that contains it; none keeps the part picked
// before) and shows that part's picture. The action is sent at the press, on
// every drag and at the release; the value is the picked part (0 for none),
// the tag the on-screen group.
//
// Rings pick their pictures from the list of their ring colour; pictures that
// follow the finish change list (jog: the "_Slt" names; product rings: colour 2
// shows the white list on the dark finish). Neither change alters the picked
// part or the state.

#include <QAbstractButton>
#include <QPainterPath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/surface/kit/SurfaceView.h"
#include "app/surface/layout/PictureButtonDescription.h"

namespace vnl::surface {

class ImageCatalog;

class PictureButton : public QAbstractButton, public SurfaceView {
  public:
    struct Traits {
        int colourLists = 0;         // rings: 4 or 5; 0 for one list
        bool followsFinish = false;  // jog and product rings
    };

    // Ring colour codes.
    static constexpr std::int64_t kBlueRing = 2;
    static constexpr std::size_t kWhiteList = 4;

    PictureButton(const ImageCatalog& images, const PictureButtonDescription& description,
                  Traits traits, QWidget* parent = nullptr);

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }

    std::size_t numImages() const { return numImages_; }
    std::size_t imageIndex() const { return imageIndex_; }
    // What the action's receiver reads: the picked part.
    std::int64_t value() const { return static_cast<std::int64_t>(imageIndex_); }
    bool state() const { return isChecked(); }

    // The part whose outline holds `point` first, in part order.
    std::optional<std::size_t> partAt(QPointF point) const;
    const QPainterPath& outline(std::size_t part) const;

    std::int64_t color() const { return color_; }
    // A colour without a list leaves the pictures as they are.
    void setColor(std::int64_t code);
    void applyFinish(HardwareFinish finish) override;

    // Names of the pictures in use now, by state, and of the one shown.
    std::vector<std::string> currentImageNames() const;
    std::string shownImageName() const;

    void followSelectedGroup(std::int64_t selectedGroup);
    // A control at or beyond the number of images changes nothing.
    void followRemoteSelection(std::int64_t selectedGroup, std::int64_t selectedControl);
    void followDisplaySelection();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void hitTest(QPointF point);
    void pickAndSend(QMouseEvent& event);
    std::size_t listIndex() const;

    const ImageCatalog& images_;
    Traits traits_;
    std::vector<std::vector<std::string>> lists_;
    std::vector<QPainterPath> outlines_;
    std::size_t numImages_ = 0;
    std::size_t imageIndex_ = 0;
    std::size_t shownPart_ = 0;  // the part lit while on
    std::int64_t tag_ = 0;
    std::int64_t color_ = 0;
    HardwareFinish finish_ = HardwareFinish::Silver;
};

}  // namespace vnl::surface
