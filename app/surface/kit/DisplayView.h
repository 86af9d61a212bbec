#pragma once
// One display line of the unit drawn as a strip: dark blue with its text in
// light blue, inverted while selected, in Monaco 13 from x + 2, centred
// vertically. The timecode view draws only an outline, and only while
// selected, so the unit's picture shows its digits. A press selects the view
// before it tells its delegate. The text is asked for at every paint.

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/surface/kit/SurfaceView.h"

namespace vnl::surface {

class DisplayView : public QWidget, public SurfaceView {
  public:
    enum class Style { Line, Timecode };
    using TextSource = std::function<std::optional<QString>()>;
    using Delegate = std::function<void(std::int64_t displayIndex, std::int64_t displayGroup)>;

    static QColor darkBlue();   // unselected background, selected text
    static QColor lightBlue();  // selected background and outline, unselected text
    static constexpr int kTextPixelSize = 13;
    static QFont textFont();  // fixed pitch, so a padded line keeps its columns
    static constexpr int kTextInset = 2;

    DisplayView(Style style, std::int64_t displayGroup, std::int64_t displayIndex,
                QWidget* parent = nullptr);

    Style style() const { return style_; }
    std::int64_t displayGroup() const { return displayGroup_; }
    std::int64_t displayIndex() const { return displayIndex_; }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    void setTextSource(TextSource source);
    // The text shown now; none without a source or when it gives none.
    std::optional<QString> text() const;
    void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }

    // Any control selection unselects; a display selection unselects every view
    // but the one at its address; a remote display selection only redraws.
    void followControlSelection();
    void followDisplaySelection(std::int64_t group, std::int64_t index);
    void followRemoteDisplaySelection(std::int64_t group, std::int64_t index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    bool isAt(std::int64_t group, std::int64_t index) const;

    Style style_;
    std::int64_t displayGroup_;
    std::int64_t displayIndex_;
    bool selected_ = false;
    TextSource textSource_;
    Delegate delegate_;
};

}  // namespace vnl::surface
