#pragma once
// A grid of colour swatches, one per colour code (the cell's tag), as the
// ring colours of a trackball. One swatch is selected at a time; choosing one
// reports its tag.

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;

namespace vnl::inspector {

class ColorCodeMatrix : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kSwatchSize = 14;

    using ColorOfTag = std::function<QColor(std::int64_t tag)>;

    ColorCodeMatrix(const std::vector<std::int64_t>& tags, int columns, ColorOfTag colorOfTag,
                    QWidget* parent = nullptr);

    std::optional<std::int64_t> selectedTag() const;
    // Selects the cell of that tag (no signal); none when no cell has it.
    void selectCellWithTag(std::int64_t tag);

  signals:
    void colorChosen(std::int64_t tag);

  private:
    QButtonGroup* group_;
};

}  // namespace vnl::inspector
