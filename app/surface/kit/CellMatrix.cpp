/*
 * Implements the cell grid. The constructor makes one child button per grid slot, tagged from the
 * given list or by index. Each click goes through cellClicked, which moves the single selection,
 * lights the cell and sends the matrix's action. The rules for following another group, a remote
 * selection or a display selection all go through deselectCurrentCell and selectCellWithTag.
 * Finish switching needs awakeFromLayout to record the loaded picture names before applyFinish can
 * use them, and the traits copied from the view class decide which of these steps run.
 */
#include "app/surface/kit/CellMatrix.h"

#include <QResizeEvent>

#include "app/surface/kit/DisplayView.h"
#include "app/surface/kit/ImageCatalog.h"
#include "app/surface/kit/QtOwnership.h"

namespace vnl::surface {

namespace {

const QString kLeadingSpace = QStringLiteral(" ");

}  // namespace

MatrixTraits MatrixTraits::of(const ViewClass& viewClass) {
    MatrixTraits traits;
    traits.rule = viewClass.rule;
    traits.standardSetUp = viewClass.standardSetUp;
    traits.whiteTitles = viewClass.whiteTitles;
    traits.leadingSpace = viewClass.leadingSpace;
    traits.onGlass = viewClass.onGlass;
    // Picture buttons never switch pictures by finish, whatever their view class says.
    traits.finishPictures = viewClass.finishPictures && viewClass.role != ViewRole::PictureButton;
    traits.hideOnSilver = viewClass.hideOnSilver;
    return traits;
}

CellMatrix::CellMatrix(const ImageCatalog& images, LayoutGrid grid,
                       const std::vector<std::int64_t>& tags, Traits traits, QWidget* parent)
    : QWidget(parent), images_(images), grid_(grid), traits_(traits) {
    setFocusPolicy(Qt::NoFocus);
    for (std::size_t i = 0; i < static_cast<std::size_t>(grid.cellCount()); ++i) {
        // Missing tags fall back to the index: with three tags for a 2 × 3 grid, cells 3 to 5 are
        // tagged 3, 4 and 5.
        const std::int64_t cellTag = i < tags.size() ? tags[i] : static_cast<std::int64_t>(i);
        // The matrix owns its cells as Qt children; cells_ keeps plain pointers to them in
        // row-major order.
        MatrixCell* cell = adoptChild(this, std::make_unique<MatrixCell>(cellTag));
        connect(cell, &QAbstractButton::clicked, this, [this, cell] { cellClicked(*cell); });
        cells_.push_back(cell);
    }
}

MatrixCell* CellMatrix::cellAtIndex(std::size_t index) const {
    return index < cells_.size() ? cells_[index] : nullptr;
}

MatrixCell* CellMatrix::cellAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= grid_.rows || column >= grid_.columns) {
        return nullptr;
    }
    // Row-major: row 1, column 2 of a 4-column grid is cell 1 × 4 + 2 = 6.
    return cells_[static_cast<std::size_t>(row * grid_.columns + column)];
}

// When tags repeat, the first cell in row-major order wins.
MatrixCell* CellMatrix::cellWithTag(std::int64_t tag) const {
    for (MatrixCell* cell : cells_) {
        if (cell->tag() == tag) {
            return cell;
        }
    }
    return nullptr;
}

int CellMatrix::rowOf(const MatrixCell* cell) const {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i] == cell) {
            // Row and column come from the cell's index in row-major order; a cell that is not in
            // this matrix gives -1.
            return static_cast<int>(i) / grid_.columns;
        }
    }
    return -1;
}

int CellMatrix::columnOf(const MatrixCell* cell) const {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i] == cell) {
            return static_cast<int>(i) % grid_.columns;
        }
    }
    return -1;
}

void CellMatrix::setCellImages(MatrixCell& cell, const std::string& image,
                               const std::string& alternate) {
    cell.setImage(image, images_.image(image));
    cell.setAlternateImage(alternate, images_.image(alternate));
}

std::optional<std::int64_t> CellMatrix::selectedTag() const {
    return selected_ ? std::optional(selected_->tag()) : std::nullopt;
}

void CellMatrix::selectCell(MatrixCell* cell) {
    selected_ = cell;
}

bool CellMatrix::selectCellWithTag(std::int64_t tag) {
    MatrixCell* cell = cellWithTag(tag);
    if (cell) {
        selected_ = cell;
    }
    return cell != nullptr;
}

void CellMatrix::deselectCurrentCell() {
    if (selected_) {
        selected_->setState(false);
    }
    selected_ = nullptr;
}

std::int64_t CellMatrix::litCellTagForControl(std::int64_t control) const {
    return litCellTag(traits_.rule, control);
}

void CellMatrix::followSelectedGroup(std::int64_t selectedGroup) {
    // When another group is selected this matrix is cleared; its own group keeps the current cell.
    if (selectedGroup != tag_) {
        deselectCurrentCell();
    }
}

void CellMatrix::followRemoteSelection(std::int64_t selectedGroup, std::int64_t selectedControl,
                                       bool force) {
    if (selectedGroup != tag_) {
        deselectCurrentCell();
        return;
    }
    const std::int64_t lit = litCellTagForControl(selectedControl);
    // Without force, a cell that is already selected and matches is left alone rather than turned
    // off and on again.
    if (!force && selected_ && selected_->tag() == lit) {
        return;
    }
    deselectCurrentCell();
    // When no cell carries the lit tag, nothing stays selected.
    if (selectCellWithTag(lit)) {
        selected_->setState(true);
    }
}

void CellMatrix::followDisplaySelection() {
    deselectCurrentCell();
}

void CellMatrix::setTitleForCell(const QString& title, MatrixCell& cell) {
    cell.setTitle(title);
}

// White titles have the colour set again with each text and get no leading space.
void CellMatrix::setDisplayText(const QString& text, MatrixCell& cell) {
    if (traits_.whiteTitles) {
        cell.setTitle(text);
        cell.setTitleColor(Qt::white);
    } else {
        cell.setTitle(traits_.leadingSpace ? kLeadingSpace + text : text);
    }
}

void CellMatrix::applyWhiteTitles() {
    for (MatrixCell* cell : cells_) {
        if (!cell->isTransparent()) {
            cell->setTitleColor(Qt::white);
        }
    }
}

void CellMatrix::setLineCount(std::int64_t count) {
    for (MatrixCell* cell : cells_) {
        // A count of 3 enables the cells tagged 0, 1 and 2, and any with a negative tag, and
        // disables the rest.
        cell->setEnabled(cell->tag() < count);
    }
}

// Names are recorded in cell order, so index i of both lists belongs to cells_[i].
void CellMatrix::recordImageNames() {
    offImageNames_.clear();
    onImageNames_.clear();
    for (const MatrixCell* cell : cells_) {
        offImageNames_.push_back(cell->imageName());
        onImageNames_.push_back(cell->alternateImageName());
    }
}

void CellMatrix::applyFinish(HardwareFinish finish) {
    // On silver the matrix is also disabled, so that while hidden it takes no input.
    if (traits_.hideOnSilver) {
        const bool silver = finish == HardwareFinish::Silver;
        setHidden(silver);
        setEnabled(!silver);
    }
    if (!traits_.finishPictures) {
        return;
    }
    // Does nothing until recordImageNames has run. Pairs come from the names as loaded, not the
    // current ones, so switching finish again still works, and a cell with no pair for the finish
    // keeps its pictures.
    for (std::size_t i = 0; i < cells_.size() && i < offImageNames_.size(); ++i) {
        if (const auto pair = images_.finishPair(offImageNames_[i], onImageNames_[i], finish)) {
            setCellImages(*cells_[i], pair->first, pair->second);
        }
    }
}

void CellMatrix::awakeFromLayout() {
    // Standard set-up clears the selection only in matrices whose group tag is not zero.
    if (traits_.standardSetUp && tag_ != 0) {
        deselectCurrentCell();
    }
    if (traits_.finishPictures) {
        recordImageNames();
    }
    if (traits_.whiteTitles) {
        applyWhiteTitles();
    }
    // Runs after the white titles, so on-glass cells end with the display's font and light blue
    // even when both traits are set.
    if (traits_.onGlass) {
        for (MatrixCell* cell : cells_) {
            cell->setFont(DisplayView::textFont());
            cell->setTitleColor(DisplayView::lightBlue());
        }
    }
}

void CellMatrix::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCells();
}

void CellMatrix::placeCells() {
    // Integer division: 100 pixels over 3 columns gives 33-pixel cells and leaves 1 pixel unused
    // at the right.
    const int cellWidth = width() / grid_.columns;
    const int cellHeight = height() / grid_.rows;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const int row = static_cast<int>(i) / grid_.columns;
        const int column = static_cast<int>(i) % grid_.columns;
        cells_[i]->setGeometry(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
    }
}

// The old cell goes off only when it is a different one, so clicking the lit cell keeps it lit and
// still sends the action.
void CellMatrix::cellClicked(MatrixCell& cell) {
    if (selected_ && selected_ != &cell) {
        selected_->setState(false);
    }
    selected_ = &cell;
    cell.setState(true);
    sendAction(*this);
}

}  // namespace vnl::surface
