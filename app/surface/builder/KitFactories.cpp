/*
 * Supplies one factory function for each kit widget kind. Each factory creates its object with
 * adoptChild under the given parent and applies what the spec gives: frame, tag, pictures, titles
 * or selection. It returns a BuiltView whose kit side is null for the plain Qt labels, fields and
 * image views, and whose widget is null for the radio controller. The matrix factories share
 * setUpCells and the button factories share setUpButton.
 */
#include "app/surface/builder/KitFactories.h"

#include <QLabel>
#include <QLineEdit>

#include "app/surface/kit/BankSelectMatrix.h"
#include "app/surface/kit/BankTextMatrix.h"
#include "app/surface/kit/ColorCellMatrix.h"
#include "app/surface/kit/DisplayView.h"
#include "app/surface/kit/FontCatalog.h"
#include "app/surface/kit/GroupSelectorButton.h"
#include "app/surface/kit/ImageCatalog.h"
#include "app/surface/kit/LayerSelectMatrix.h"
#include "app/surface/kit/PictureButton.h"
#include "app/surface/kit/QtOwnership.h"
#include "app/surface/kit/RadioController.h"
#include "platform/log/Log.h"

namespace vnl::surface {

namespace {

constexpr int kLabelPixelSize = 12;

QString qString(const std::string& text) {
    return QString::fromStdString(text);
}

// Frame values are applied as given, in the parent's coordinates.
void place(QWidget& widget, const ViewSpec& spec) {
    const LayoutRect& f = spec.frame;
    widget.setGeometry(f.origin.x, f.origin.y, f.size.width, f.size.height);
}

// For each cell, the pair at its index in cellImages overrides the matrix's own image and
// alternate, and cells past that list use the matrix's images. Titles apply only to the cells the
// title list reaches.
void setUpCells(CellMatrix& matrix, const ViewSpec& spec, const ViewClass& viewClass,
                const SurfaceContext& context) {
    for (std::size_t i = 0; i < matrix.cellCount(); ++i) {
        MatrixCell& cell = *matrix.cellAtIndex(i);
        if (i < spec.cellImages.size()) {
            matrix.setCellImages(cell, spec.cellImages[i].first, spec.cellImages[i].second);
        } else {
            matrix.setCellImages(cell, spec.image, spec.alternateImage);
        }
        if (i < spec.titles.size()) {
            cell.setTitle(qString(spec.titles[i]));
        }
        cell.setTransparent(spec.transparent);
        // Accessible names are set only for the control-matrix role, only when the context has a
        // controlName function, and only for cells whose matrix and cell tags map to a data group.
        if (viewClass.role == ViewRole::ControlMatrix && context.controlName) {
            if (const auto address =
                    context.layout.onscreenGroupToDataGroup(matrix.tag(), cell.tag())) {
                cell.setAccessibleName(qString(context.controlName(*address)));
            }
        }
    }
    // The selected cell is switched on only when selectCellWithTag reports success.
    if (spec.selectedCellTag && matrix.selectCellWithTag(*spec.selectedCellTag)) {
        matrix.selectedCell()->setState(true);
    }
}

// One template serves the four matrix classes that take their traits from the view class. Each
// must accept images, grid, cell tags and traits in its constructor.
template <class Matrix>
BuiltView makeMatrix(const ViewSpec& spec, const ViewClass& viewClass,
                     const SurfaceContext& context, QWidget& parent) {
    auto* matrix =
        adoptChild(&parent, std::make_unique<Matrix>(context.images, spec.grid, spec.cellTags,
                                                     MatrixTraits::of(viewClass)));
    matrix->setTag(spec.tagOrZero());
    place(*matrix, spec);
    setUpCells(*matrix, spec, viewClass, context);
    return {matrix, matrix, matrix};
}

// The colour cell matrix is built without traits but is otherwise set up like the other matrices.
BuiltView makeColorCells(const ViewSpec& spec, const ViewClass& viewClass,
                         const SurfaceContext& context, QWidget& parent) {
    auto* matrix = adoptChild(
        &parent, std::make_unique<ColorCellMatrix>(context.images, spec.grid, spec.cellTags));
    matrix->setTag(spec.tagOrZero());
    place(*matrix, spec);
    setUpCells(*matrix, spec, viewClass, context);
    return {matrix, matrix, matrix};
}

// Only the first title is used, and white titles are set only when the class asks for them. The
// caller sets the pictures after this.
void setUpButton(ImageStateButton& button, const ViewSpec& spec, const ViewClass& viewClass) {
    button.setTag(spec.tagOrZero());
    button.setManaged(viewClass.managed);
    button.setFollowsFinish(viewClass.finishPictures);
    place(button, spec);
    if (!spec.titles.empty()) {
        button.setText(qString(spec.titles.front()));
    }
    if (viewClass.whiteTitles) {
        button.setTitleColor(Qt::white);
    }
}

BuiltView makeButton(const ViewSpec& spec, const ViewClass& viewClass,
                     const SurfaceContext& context, QWidget& parent) {
    auto* button = adoptChild(&parent, std::make_unique<ImageStateButton>(context.images));
    setUpButton(*button, spec, viewClass);
    button->setImage(spec.image);
    button->setAlternateImage(spec.alternateImage);
    return {button, button, button};
}

BuiltView makeGroupSelector(const ViewSpec& spec, const ViewClass& viewClass,
                            const SurfaceContext& context, QWidget& parent) {
    auto* button = adoptChild(&parent, std::make_unique<GroupSelectorButton>(context.images));
    setUpButton(*button, spec, viewClass);
    // With no image, the button shows its colour slot, passing nullopt; with an image, it shows
    // that picture.
    if (spec.image.empty()) {
        button->showColorSlot(std::nullopt);
    } else {
        button->setImage(spec.image);
    }
    return {button, button, button};
}

BuiltView makePictureButton(const ViewSpec& spec, const ViewClass& viewClass,
                            const SurfaceContext& context, QWidget& parent) {
    auto description = PictureButtonDescription::read(context.info, viewClass.infoKey);
    if (!description) {
        log::error("no picture-button description \"%.*s\" for %s",
                   static_cast<int>(viewClass.infoKey.size()), viewClass.infoKey.data(),
                   spec.className.c_str());
        // A missing description is logged and replaced by a default-constructed one, so a button
        // is still made.
        description.emplace();
    }
    PictureButton::Traits traits;
    traits.colourLists = viewClass.colourLists;
    traits.followsFinish = viewClass.finishPictures;
    auto* button =
        adoptChild(&parent, std::make_unique<PictureButton>(context.images, *description, traits));
    // Only classes with a trackball number of 0 or more get a tag here: the onscreen group of that
    // trackball, or 0 when there is none. The spec's tag is never applied to a picture button.
    if (viewClass.trackballNumber >= 0) {
        const auto group =
            context.layout.onscreenTrackballGroupIDForTrackball(viewClass.trackballNumber);
        button->setTag(group.value_or(0));
    }
    place(*button, spec);
    return {button, button, button};
}

BuiltView makeDisplayView(const ViewSpec& spec, const ViewClass& viewClass,
                          const SurfaceContext& context, QWidget& parent) {
    // Plain display lines use group 0 and the spec's tag as the index. LCD lines use the LCD group
    // and the index of the class's display and line. Timecode views use the timecode group,
    // display 0 and the timecode style.
    DisplayView::Style style = DisplayView::Style::Line;
    std::int64_t group = 0;
    std::int64_t index = spec.tagOrZero();
    if (viewClass.displaySource == DisplaySource::LcdLine) {
        group = context.layout.lcdDisplayGroupID();
        index = context.layout.idForLCDDisplay(viewClass.lcdDisplay, viewClass.lcdLine);
    } else if (viewClass.displaySource == DisplaySource::Timecode) {
        style = DisplayView::Style::Timecode;
        group = context.layout.tcDisplayGroupID();
        index = context.layout.idForTimecodeDisplay(0);
    }
    auto* view = adoptChild(&parent, std::make_unique<DisplayView>(style, group, index));
    place(*view, spec);
    return {view, view, view};
}

// A controller has no frame or widget and ignores the spec; only its object and kit side are
// returned.
BuiltView makeRadioController(const ViewSpec&, const ViewClass&, const SurfaceContext&,
                              QWidget& parent) {
    auto* controller = adoptChild(&parent, std::make_unique<RadioController>());
    return {controller, controller, nullptr};
}

// Labels sit on the dark glass the body draws under them, lit like the displays.
BuiltView makeLabel(const ViewSpec& spec, const ViewClass&, const SurfaceContext&,
                    QWidget& parent) {
    auto* label = adoptChild(&parent, std::make_unique<QLabel>());
    place(*label, spec);
    label->setFont(FontCatalog::font("Helvetica-Bold", kLabelPixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DisplayView::lightBlue());
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (!spec.titles.empty()) {
        label->setText(qString(spec.titles.front()));
    }
    return {label, nullptr, label};
}

BuiltView makeTextField(const ViewSpec& spec, const ViewClass&, const SurfaceContext&,
                        QWidget& parent) {
    auto* field = adoptChild(&parent, std::make_unique<QLineEdit>());
    place(*field, spec);
    if (!spec.titles.empty()) {
        field->setText(qString(spec.titles.front()));
    }
    return {field, nullptr, field};
}

// The picture comes straight from the image catalogue under the spec's image name.
BuiltView makeImageView(const ViewSpec& spec, const ViewClass&, const SurfaceContext& context,
                        QWidget& parent) {
    auto* image = adoptChild(&parent, std::make_unique<QLabel>());
    place(*image, spec);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(context.images.image(spec.image));
    return {image, nullptr, image};
}

}  // namespace

// Every case returns inside the switch except ImageView, which breaks to the final return. A value
// outside the listed cases also gets the image view factory.
ClassRegistry::Factory KitFactories::factoryFor(KitWidget widget) {
    switch (widget) {
        case KitWidget::CellMatrix:
            return makeMatrix<CellMatrix>;
        case KitWidget::BankSelectMatrix:
            return makeMatrix<BankSelectMatrix>;
        case KitWidget::BankTextMatrix:
            return makeMatrix<BankTextMatrix>;
        case KitWidget::LayerSelectMatrix:
            return makeMatrix<LayerSelectMatrix>;
        case KitWidget::ColorCellMatrix:
            return makeColorCells;
        case KitWidget::ImageStateButton:
            return makeButton;
        case KitWidget::GroupSelectorButton:
            return makeGroupSelector;
        case KitWidget::PictureButton:
            return makePictureButton;
        case KitWidget::DisplayView:
            return makeDisplayView;
        case KitWidget::RadioController:
            return makeRadioController;
        case KitWidget::Label:
            return makeLabel;
        case KitWidget::TextField:
            return makeTextField;
        case KitWidget::ImageView:
            break;
    }
    return makeImageView;
}

}  // namespace vnl::surface
