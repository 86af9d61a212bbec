#pragma once
// A grid of cells laid over the unit's picture: one control group (tag = the
// on-screen group, cell tags = its controls), a row of displays, or a selector.
// Cells are real child buttons of equal size with no spacing (gaps belong to
// the pictures). A click selects the cell, lights it and sends the action.
//
// Besides what the layout sets up, the matrix carries the rules the surface
// follows the selection by (which cell lights for a control, what a remote
// selection, another group or a display selection does), the finish rule of
// picture-switching matrices and the title rules (white titles, a leading
// space before display texts).

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/surface/kit/MatrixCell.h"
#include "app/surface/kit/SurfaceView.h"
#include "app/surface/layout/LayoutGeometry.h"
#include "app/surface/layout/ViewClass.h"

namespace vnl::surface {

class ImageCatalog;

// What a matrix class does beyond the common behaviour; from its view class.
struct MatrixTraits {
    CellRule rule = CellRule::Identity;
    bool standardSetUp = false;
    bool whiteTitles = false;
    bool leadingSpace = false;
    bool onGlass = false;
    bool finishPictures = false;
    bool hideOnSilver = false;

    static MatrixTraits of(const ViewClass& viewClass);
};

class CellMatrix : public QWidget, public SurfaceView {
  public:
    using Traits = MatrixTraits;

    CellMatrix(const ImageCatalog& images, LayoutGrid grid, const std::vector<std::int64_t>& tags,
               Traits traits = {}, QWidget* parent = nullptr);

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    const Traits& traits() const { return traits_; }
    const ImageCatalog& images() const { return images_; }

    LayoutGrid grid() const { return grid_; }
    std::size_t cellCount() const { return cells_.size(); }
    MatrixCell* cellAtIndex(std::size_t index) const;
    MatrixCell* cellAt(int row, int column) const;
    MatrixCell* cellWithTag(std::int64_t tag) const;
    int rowOf(const MatrixCell* cell) const;
    int columnOf(const MatrixCell* cell) const;

    // Pictures by name, looked up in the image catalogue.
    void setCellImages(MatrixCell& cell, const std::string& image, const std::string& alternate);

    // Selection: at most one cell. Selecting does not change a cell's state.
    MatrixCell* selectedCell() const { return selected_; }
    std::optional<std::int64_t> selectedTag() const;
    void selectCell(MatrixCell* cell);
    bool selectCellWithTag(std::int64_t tag);
    // The selected cell goes off and nothing stays selected, so a later remote
    // selection of the same control lights it again.
    void deselectCurrentCell();

    // The cell a selected control of this group lights.
    std::int64_t litCellTagForControl(std::int64_t control) const;
    void followSelectedGroup(std::int64_t selectedGroup);
    // `force`: light the cell even when it is selected already.
    void followRemoteSelection(std::int64_t selectedGroup, std::int64_t selectedControl,
                               bool force);
    void followDisplaySelection();

    // Titles keep their font and colour when their text changes.
    void setTitleForCell(const QString& title, MatrixCell& cell);
    // Display matrices: the text, after one space unless titles are white.
    void setDisplayText(const QString& text, MatrixCell& cell);
    void applyWhiteTitles();
    // Enables exactly the cells tagged below `count`.
    void setLineCount(std::int64_t count);

    // Picture-switching matrices: the cells' picture names as loaded, then the
    // pictures of a finish where both exist.
    void recordImageNames();
    void applyFinish(HardwareFinish finish) override;
    void awakeFromLayout() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    virtual void cellClicked(MatrixCell& cell);

  private:
    void placeCells();

    const ImageCatalog& images_;
    LayoutGrid grid_;
    Traits traits_;
    std::int64_t tag_ = 0;
    std::vector<MatrixCell*> cells_;  // owned by this widget as Qt children
    MatrixCell* selected_ = nullptr;
    std::vector<std::string> offImageNames_;
    std::vector<std::string> onImageNames_;
};

}  // namespace vnl::surface
