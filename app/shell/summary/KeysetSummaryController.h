#pragma once
// The keyset summary window: the whole configuration in a four-column browser
// (keysets, the four layers, the control groups, the controls of a group with
// what each does). It follows the application's selection, reloads when a
// control's properties or the number of keysets change, and a click in it
// selects a keyset, a layer or a control in the application.
//
// The browser follows the selection by its rows, never by matching titles,
// so names that repeat or hold the path separator still select the right rows.

#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "app/shell/NotificationCenter.h"
#include "app/shell/summary/AttributedText.h"
#include "app/shell/summary/KeysetSummaryModel.h"
#include "app/shell/summary/SummaryCell.h"
#include "app/shell/summary/SummaryPath.h"
#include "app/surface/kit/ImageCatalog.h"

namespace vnl::app {
class VNLControl;
class VNLModelData;
}  // namespace vnl::app

namespace vnl::surface {
class ColumnBrowser;
}

namespace vnl::shell {

class VNLController;

class KeysetSummaryController : public QWidget {
  public:
    static constexpr int kColumnCount = static_cast<int>(SummaryPath::kColumnCount);
    static constexpr int kRowHeight = 36;
    static constexpr int kIconSize = 32;
    // Room left of the first column.
    static constexpr double kFirstColumnOffset = 6;
    // Room added to the widest control description.
    static constexpr double kDescriptionMargin = 24;

    KeysetSummaryController(VNLController& owner, QWidget* parent = nullptr);
    ~KeysetSummaryController() override;

    // The summary made last and still alive.
    static KeysetSummaryController* defaultKeysetSummaryController();

    surface::ColumnBrowser& keysetBrowser() const { return *keysetBrowser_; }
    KeysetSummaryModel& browserModel() { return model_; }

    // ---- The browser's questions --------------------------------------
    static QString columnTitle(int column);
    static double columnWidth(int column);
    // Rows of `column` below the rows chosen in `path`.
    virtual std::int64_t numberOfRowsInColumn(std::size_t column, const SummaryPath& path) const;
    SummaryCell cellForPath(const SummaryPath& path) const;
    // False once for a column marked for update (which then reloads).
    bool isColumnValid(int column);

    // ---- Behaviour -------------------------------------------------------
    void handleBrowserClick();
    void setBrowserPathFromData();
    void adjustColumnsToWindowWidth();
    double calcControlDescColumnWidth() const;
    AttributedText getAttributedControlDescriptorForPath(const SummaryPath& path) const;
    const app::VNLControl* controlForPath(const SummaryPath& path) const;
    QPixmap genericAppIcon() const;
    void creatGroupIcons();

    // Columns reloaded since the summary was made (each marked column once).
    int columnReloads() const { return columnReloads_; }

  protected:
    app::VNLModelData* modelData() const;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void handleControlSelection();
    void handleControlPropertyChange();
    void handleKeysetCountChange();
    void markAllColumnsForUpdate();
    void validateVisibleColumns();
    void scheduleBrowserClick();

    VNLController& ownerController_;
    surface::ImageCatalog images_;
    KeysetSummaryModel model_;
    surface::ColumnBrowser* keysetBrowser_ = nullptr;  // owned as a Qt child
    QPixmap iconImg_;
    std::vector<QPixmap> groupIcons_;
    std::array<bool, SummaryPath::kColumnCount> columnNeedsUpdate_{};
    bool followingData_ = false;
    bool clickPending_ = false;
    int columnReloads_ = 0;
    std::vector<NotificationCenter::Observation> observations_;
};

}  // namespace vnl::shell
