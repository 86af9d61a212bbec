/*
 * A multi-part picture button. Outlines become painter paths at construction, and presses and
 * releases hit-test them to pick a part. paintEvent draws the name taken from the image list
 * chosen by colour and finish. imageIndex_ is the picked part sent as the value, while shownPart_
 * is the part lit, which a remote selection can set without changing the pick. The checked state
 * decides whether the lit part or picture 0 is shown.
 */
#include "app/surface/kit/PictureButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/surface/kit/ImageCatalog.h"
#include "app/surface/kit/ImageName.h"
#include "app/surface/kit/OutlinePath.h"

namespace vnl::surface {

PictureButton::PictureButton(const ImageCatalog& images,
                             const PictureButtonDescription& description, Traits traits,
                             QWidget* parent)
    : QAbstractButton(parent), images_(images), traits_(traits), lists_(description.imageLists) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    // An empty list set gets one empty list, so front() and lists_.size() - 1 stay valid;
    // numImages_ is then 0.
    if (lists_.empty()) {
        lists_.emplace_back();
    }
    // The part count comes from the first list only.
    numImages_ = lists_.front().size();
    for (const Outline& outline : description.outlines) {
        // An empty outline gives an empty path, which contains no point, so that part can never be
        // picked.
        outlines_.push_back(outline.empty() ? QPainterPath() : OutlinePath::fromOutline(outline));
    }
    if (description.controlTag) {
        tag_ = *description.controlTag;
    }
}

const QPainterPath& PictureButton::outline(std::size_t part) const {
    static const QPainterPath none;
    return part < outlines_.size() ? outlines_[part] : none;
}

std::optional<std::size_t> PictureButton::partAt(QPointF point) const {
    // Part 0 is skipped because it is the resting picture and stands for no pick.
    for (std::size_t part = 1; part < numImages_ && part < outlines_.size(); ++part) {
        if (outlines_[part].contains(point)) {
            return part;
        }
    }
    return std::nullopt;
}

void PictureButton::hitTest(QPointF point) {
    // With fewer than two images there is nothing to pick, so the previous pick stays.
    if (numImages_ >= 2) {
        if (const auto part = partAt(point)) {
            imageIndex_ = *part;
        }
    }
    // The lit part follows the pick even when nothing was hit, so a press outside every outline
    // re-lights the last part, or turns the button off if that part was 0.
    shownPart_ = imageIndex_;
    setChecked(imageIndex_ != 0);
}

std::size_t PictureButton::listIndex() const {
    // For example, a ring with five lists on the dark finish and colour 2 uses list 4; with only
    // four lists present it stays on list 2.
    const bool whiteForBlue = traits_.followsFinish && traits_.colourLists > 0 &&
                              finish_ == HardwareFinish::Dark && color_ == kBlueRing &&
                              lists_.size() > kWhiteList;
    return whiteForBlue ? kWhiteList : static_cast<std::size_t>(color_);
}

void PictureButton::setColor(std::int64_t code) {
    const std::int64_t lists = traits_.colourLists > 0 ? traits_.colourLists : 1;
    // The code must be below both the declared list count and the number of lists present; a
    // button without colour lists accepts only 0.
    if (code < 0 || code >= lists || static_cast<std::size_t>(code) >= lists_.size()) {
        return;
    }
    color_ = code;
    update();
}

void PictureButton::applyFinish(HardwareFinish finish) {
    if (traits_.followsFinish) {
        finish_ = finish;
        update();
    }
}

std::vector<std::string> PictureButton::currentImageNames() const {
    std::vector<std::string> names = lists_[std::min(listIndex(), lists_.size() - 1)];
    // The jog's dark pictures are its own names with the widget suffix; rings
    // take a whole other list instead.
    if (traits_.followsFinish && traits_.colourLists == 0 && finish_ == HardwareFinish::Dark) {
        for (std::string& name : names) {
            name = ImageName::widgetName(name, HardwareFinish::Dark) + ".png";
        }
    }
    return names;
}

std::string PictureButton::shownImageName() const {
    const auto names = currentImageNames();
    // When off, picture 0 shows whatever part was last picked.
    const std::size_t index = state() ? shownPart_ : 0;
    return index < names.size() ? names[index] : std::string();
}

void PictureButton::followSelectedGroup(std::int64_t selectedGroup) {
    if (selectedGroup != tag_) {
        setChecked(false);
    }
}

void PictureButton::followRemoteSelection(std::int64_t selectedGroup,
                                          std::int64_t selectedControl) {
    if (selectedGroup != tag_) {
        setChecked(false);
        return;
    }
    // Negative controls are ignored too, and the button keeps its state.
    if (selectedControl < 0 || static_cast<std::size_t>(selectedControl) >= numImages_) {
        return;
    }
    // Only the lit part changes; imageIndex_, the value that is sent, stays as it was.
    shownPart_ = static_cast<std::size_t>(selectedControl);
    setChecked(true);
    update();
}

void PictureButton::followDisplaySelection() {
    setChecked(false);
}

void PictureButton::paintEvent(QPaintEvent*) {
    const std::string name = shownImageName();
    const QPixmap picture = images_.image(name);
    if (picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, 0), picture);
}

// A press and a release both pick the part under the pointer and send.
void PictureButton::pickAndSend(QMouseEvent& event) {
    // Other buttons are ignored so that Qt passes the event on to the parent.
    if (event.button() != Qt::LeftButton) {
        event.ignore();
        return;
    }
    hitTest(event.position());
    sendAction(*this);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    pickAndSend(*event);
}

void PictureButton::mouseMoveEvent(QMouseEvent* event) {
    // Drags resend the current pick without hit-testing again, so the value stays what the press
    // picked.
    if (event->buttons() & Qt::LeftButton) {
        sendAction(*this);
    }
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    pickAndSend(*event);
}

}  // namespace vnl::surface
