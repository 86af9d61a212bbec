/*
 * Shows the model's keysets in a four-column browser whose item model asks this controller for row
 * counts and cells, walking each path from keyset to layer to group to control. The constructor
 * subscribes to the application's notifications. Selection changes move the browser to the
 * application's current indices. Property, user-name and keyset-count changes mark every column
 * and reload the model while keeping the chosen rows. Clicks are sent to the owner controller
 * through a queued call. The followingData_ flag marks selections made by code, so they are not
 * reported back as clicks. Column widths are fixed except the last, which fits the widest control
 * description or the rest of the window.
 */
#include "app/shell/summary/KeysetSummaryController.h"

#include <QFontMetricsF>
#include <QListView>
#include <QMetaObject>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/model/VNL4WayControl.h"
#include "app/model/VNLAction.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLModelData.h"
#include "app/model/VNL_Constant_Server.h"
#include "app/shell/VNLController.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/art/GroupIconArt.h"
#include "app/surface/kit/ColumnBrowser.h"
#include "app/surface/kit/QtOwnership.h"

namespace vnl::shell {

namespace {

using Color = surface::VNLStringAttributes::Color;
using Style = surface::VNLStringAttributes::Style;

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 420;
// Both tables are indexed by column number; out-of-range indices are filtered by columnTitle and
// columnWidth.
constexpr auto kColumnTitles = std::to_array({"Keyset", "Layer", "Group", "Control"});
constexpr auto kColumnWidths = std::to_array<double>({200, 126, 150, 300});
// Every keyset has four layers.
constexpr std::int64_t kLayerRows = 4;
// Shown in oblique after the colon when a control has no action object.
constexpr char kNoAction[] = "No Action Assigned";

// Ring colours of a four-way control as its description's colour.
constexpr std::int64_t kRingGreen = 1;
constexpr std::int64_t kRingBlue = 2;
constexpr std::int64_t kRingRed = 3;

// Set by every constructor and cleared only by the destructor of the same instance. If the newest
// summary is destroyed while an older one lives, this becomes null rather than pointing back at
// the older one.
KeysetSummaryController* latestSummary = nullptr;

// Only a control that reports the four-way type and also casts to VNL4WayControl gets a ring
// colour. For example, onColor 3 maps to red. Any other type or onColor value gives black.
Color descriptionColor(const app::VNLControl& control) {
    const auto* fourWay = dynamic_cast<const app::VNL4WayControl*>(&control);
    if (control.vnlControlType() != app::ControlType::FourWay || !fourWay) {
        return Color::Black;
    }
    switch (fourWay->onColor()) {
        case kRingRed:
            return Color::Red;
        case kRingBlue:
            return Color::Blue;
        case kRingGreen:
            return Color::Green;
        default:
            return Color::Black;
    }
}

// Sums each run's advance in that run's own attribute font, so bold and oblique runs are measured
// at their true widths; used to size the control column.
double textWidth(const AttributedText& text) {
    const auto& attributes = surface::VNLStringAttributes::defaultAttributes();
    double width = 0;
    for (const AttributedText::Run& run : text.runs()) {
        width += QFontMetricsF(attributes.attributes(run.color, run.style).font)
                     .horizontalAdvance(run.text);
    }
    return width;
}

}  // namespace

KeysetSummaryController::KeysetSummaryController(VNLController& owner, QWidget* parent)
    : QWidget(parent, Qt::Window), ownerController_(owner), model_(*this) {
    // Registered first, so defaultKeysetSummaryController returns this window even while the rest
    // of construction runs.
    latestSummary = this;
    setWindowTitle(QStringLiteral("Keyset Summary"));
    resize(kDefaultWidth, kDefaultHeight);
    images_.addPainter(std::make_unique<surface::GroupIconArt>());

    NotificationCenter& center = ownerController_.notifications();
    using namespace notification;
    // Local and remote selection changes both re-select the application's path. The three
    // property-style notifications share one reload handler. Each subscription is kept in
    // observations_ for as long as this window lives.
    center.addObservers<VNLSelectionChange, VNLRemoteSelectionChange>(
        observations_, [this](const auto&) { handleControlSelection(); });
    center.addObservers<VNLControlPropertyChange, VNLShowUserNameChange, VNLUpdateKSum>(
        observations_, [this](const auto&) { handleControlPropertyChange(); });
    center.addObservers<VNLKeysetCountChange>(observations_,
                                              [this](const auto&) { handleKeysetCountChange(); });

    // Both icon sets must exist before the model is attached, because cellForPath reads iconImg_
    // for keysets and groupIcons_ for groups.
    iconImg_ = genericAppIcon();
    creatGroupIcons();

    auto* layout = surface::adoptChild(this, std::make_unique<QVBoxLayout>());
    setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    // A window narrower than its columns scrolls them.
    auto* scroller = surface::adoptChild(this, std::make_unique<QScrollArea>());
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The browser is created through a unique_ptr, then released to the scroll area, which becomes
    // its Qt parent; keysetBrowser_ remains a non-owning pointer.
    auto browser = std::make_unique<surface::ColumnBrowser>(kColumnCount);
    keysetBrowser_ = browser.get();
    scroller->setWidget(browser.release());
    layout->addWidget(scroller);
    keysetBrowser_->setRowHeight(kRowHeight);
    for (int column = 0; column < kColumnCount; ++column) {
        keysetBrowser_->setColumnTitle(column, columnTitle(column));
        // Rows are cut at the column's edge, as the column widths intend.
        keysetBrowser_->columnView(column)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    keysetBrowser_->setModel(&model_);
    // Every selection change, whether by the user or by code, goes through scheduleBrowserClick,
    // which drops changes made while followingData_ is set.
    keysetBrowser_->setSelectionChanged([this] { scheduleBrowserClick(); });
    // The path is selected before sizing, because the last column's width depends on the chosen
    // group's controls.
    setBrowserPathFromData();
    adjustColumnsToWindowWidth();
}

KeysetSummaryController::~KeysetSummaryController() {
    // The stored observations are cleared before the model, browser and other members are torn
    // down.
    observations_.clear();
    if (latestSummary == this) {
        latestSummary = nullptr;
    }
}

KeysetSummaryController* KeysetSummaryController::defaultKeysetSummaryController() {
    return latestSummary;
}

app::VNLModelData* KeysetSummaryController::modelData() const {
    return ownerController_.modelData();
}

// ---- The browser's questions ----------------------------------------------------

QString KeysetSummaryController::columnTitle(int column) {
    // An out-of-range column gets an empty title here and a width of 0 in columnWidth.
    return column >= 0 && column < kColumnCount ? QString(kColumnTitles[column]) : QString();
}

double KeysetSummaryController::columnWidth(int column) {
    return column >= 0 && column < kColumnCount ? kColumnWidths[column] : 0;
}

// With no model, every column has 0 rows. The group column counts the groups of layer 0 of the
// model's selected keyset, whatever rows the path holds. The control column walks the path's own
// keyset, layer and group, and returns 0 when any of them is missing or the group row is outside
// the layer's groups.
std::int64_t KeysetSummaryController::numberOfRowsInColumn(std::size_t column,
                                                           const SummaryPath& path) const {
    const app::VNLModelData* model = modelData();
    if (!model) {
        return 0;
    }
    switch (column) {
        case SummaryPath::kKeysetColumn:
            return model->numberOfKeysets();
        case SummaryPath::kLayerColumn:
            return kLayerRows;
        case SummaryPath::kGroupColumn: {
            const app::VNLKeyset* keyset = model->selectedKeyset();
            const app::VNLLayer* layer = keyset ? keyset->layerAtIndex(0) : nullptr;
            return layer ? layer->numGroups() : 0;
        }
        case SummaryPath::kControlColumn: {
            const app::VNLKeyset* keyset =
                model->keysetAtIndex(path.rowIn(SummaryPath::kKeysetColumn));
            const app::VNLLayer* layer =
                keyset ? keyset->layerAtIndex(path.rowIn(SummaryPath::kLayerColumn)) : nullptr;
            const std::int64_t group = path.rowIn(SummaryPath::kGroupColumn);
            if (!layer || group < 0 || group >= static_cast<std::int64_t>(layer->groups().size())) {
                return 0;
            }
            return static_cast<std::int64_t>(
                layer->groups()[static_cast<std::size_t>(group)].size());
        }
        default:
            return 0;
    }
}

// Returns null when the model, keyset or layer is missing. The final lookup by group and control
// row is left to the layer's controlAt.
const app::VNLControl* KeysetSummaryController::controlForPath(const SummaryPath& path) const {
    const app::VNLModelData* model = modelData();
    const app::VNLKeyset* keyset =
        model ? model->keysetAtIndex(path.rowIn(SummaryPath::kKeysetColumn)) : nullptr;
    const app::VNLLayer* layer =
        keyset ? keyset->layerAtIndex(path.rowIn(SummaryPath::kLayerColumn)) : nullptr;
    return layer ? layer->controlAt(path.rowIn(SummaryPath::kGroupColumn),
                                    path.rowIn(SummaryPath::kControlColumn))
                 : nullptr;
}

// The cell's column is the path depth minus one, and its row is the last entry. For example, path
// {2, 1} is the layer column, row 1, titled "Layer 2". The empty root path gives an empty cell.
SummaryCell KeysetSummaryController::cellForPath(const SummaryPath& path) const {
    SummaryCell cell;
    if (path.depth() == 0) {
        return cell;
    }
    const std::size_t column = path.depth() - 1;
    const std::int64_t row = path.rows.back();
    switch (column) {
        case SummaryPath::kKeysetColumn: {
            const app::VNLModelData* model = modelData();
            const app::VNLKeyset* keyset = model ? model->keysetAtIndex(row) : nullptr;
            if (!keyset) {
                break;
            }
            // The line break before the name puts the name on the title's second line.
            cell.title = "\n" + QString::fromStdString(keyset->name().value_or(""));
            if (!keyset->icon().empty()) {
                // If the keyset has no icon bytes, or the bytes do not decode, the generic
                // application icon is used instead.
                cell.image.loadFromData(keyset->icon().data(),
                                        static_cast<uint>(keyset->icon().size()));
            }
            if (cell.image.isNull()) {
                cell.image = iconImg_;
            }
            break;
        }
        case SummaryPath::kLayerColumn:
            cell.title = QStringLiteral("Layer %1").arg(row + 1);
            break;
        case SummaryPath::kGroupColumn:
            cell.title = QString::fromUtf8(
                ownerController_.constantServer().dataModelGroupNameForGroup(row).value_or(""));
            // A group row with no entry in groupIcons_ gets no image; its title still comes from
            // the constant server, or is empty if there is no name.
            if (row >= 0 && static_cast<std::size_t>(row) < groupIcons_.size()) {
                cell.image = groupIcons_[static_cast<std::size_t>(row)];
            }
            break;
        case SummaryPath::kControlColumn: {
            const AttributedText text = getAttributedControlDescriptorForPath(path);
            cell.title = text.plainText();
            cell.richText = text.toHtml();
            // Control cells and any deeper cells are leaves, which the model turns into
            // Qt::ItemNeverHasChildren.
            cell.leaf = true;
            break;
        }
        default:
            cell.leaf = true;
            break;
    }
    return cell;
}

// Builds "name (user name): action" when the control has a user name, and "name: action"
// otherwise, all in the ring colour. The user name is bold and the action is oblique. For example,
// a control "K1" with user name "Mute" and no action gives "K1 (Mute): No Action Assigned". A path
// that resolves to no control gives empty text.
AttributedText KeysetSummaryController::getAttributedControlDescriptorForPath(
    const SummaryPath& path) const {
    AttributedText text;
    const app::VNLControl* control = controlForPath(path);
    if (!control) {
        return text;
    }
    const Color color = descriptionColor(*control);
    text.append(QString::fromStdString(control->name()), color, Style::Plain);
    const std::string userName = control->userName().value_or("");
    if (!userName.empty()) {
        text.append(QStringLiteral(" ("), color, Style::Plain);
        text.append(QString::fromStdString(userName), color, Style::Bold);
        text.append(QStringLiteral("): "), color, Style::Plain);
    } else {
        text.append(QStringLiteral(": "), color, Style::Plain);
    }
    const app::VNLAction* action = control->action();
    text.append(action ? QString::fromStdString(action->actionDescriptor().value_or(""))
                       : QString(kNoAction),
                color, Style::Oblique);
    return text;
}

// Out-of-range columns always count as valid. For a marked column, the first call returns false
// and clears the mark, so an immediate second call returns true.
bool KeysetSummaryController::isColumnValid(int column) {
    if (column < 0 || column >= kColumnCount) {
        return true;
    }
    const bool valid = !columnNeedsUpdate_[static_cast<std::size_t>(column)];
    columnNeedsUpdate_[static_cast<std::size_t>(column)] = false;
    return valid;
}

// ---- Following the application ----------------------------------------------------

void KeysetSummaryController::setBrowserPathFromData() {
    const app::VNLModelData* model = modelData();
    if (!model) {
        return;
    }
    // The flag stays up while the browser is moved, so the selection callback fired by selectPath
    // is not queued as a click and the application's own selection is not sent back to it.
    followingData_ = true;
    keysetBrowser_->selectPath({static_cast<int>(model->selectedKeysetIndex()),
                                static_cast<int>(model->selectedLayerIndex()),
                                static_cast<int>(model->selectedGroupIndex()),
                                static_cast<int>(model->selectedControlIndex())});
    followingData_ = false;
}

void KeysetSummaryController::handleControlSelection() {
    setBrowserPathFromData();
}

void KeysetSummaryController::markAllColumnsForUpdate() {
    columnNeedsUpdate_.fill(true);
}

// The browser's columns are all visible; each one marked reloads once, and
// the rows chosen stay chosen.
void KeysetSummaryController::validateVisibleColumns() {
    // Each marked column adds 1 to columnReloads_, but a single model reset covers them all. With
    // all four marked, the count rises by 4 and the model reloads once.
    bool reload = false;
    for (int column = 0; column < kColumnCount; ++column) {
        if (!isColumnValid(column)) {
            ++columnReloads_;
            reload = true;
        }
    }
    if (!reload) {
        return;
    }
    // The chosen rows are saved before the reset, because a model reset drops every index and with
    // it the browser's selection. They are restored under followingData_, so the restore is not
    // reported as a click.
    const std::vector<int> path = keysetBrowser_->selectedPath();
    followingData_ = true;
    model_.reload();
    keysetBrowser_->selectPath(path);
    followingData_ = false;
}

void KeysetSummaryController::handleControlPropertyChange() {
    // Both handlers mark every column and reload at once; nothing here reloads only part of the
    // browser.
    markAllColumnsForUpdate();
    validateVisibleColumns();
}

void KeysetSummaryController::handleKeysetCountChange() {
    markAllColumnsForUpdate();
    validateVisibleColumns();
}

// ---- Clicks ------------------------------------------------------------------------

// The browser settles every column after a click before the application is
// told, so a selection the application posts back meets a quiet browser.
void KeysetSummaryController::scheduleBrowserClick() {
    // While a click is queued, further selection changes are dropped. The queued call reads the
    // browser's selection only when it runs, so a burst of changes becomes one handleBrowserClick
    // with the latest path.
    if (followingData_ || clickPending_) {
        return;
    }
    clickPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            clickPending_ = false;
            handleBrowserClick();
        },
        Qt::QueuedConnection);
}

// The depth of the chosen path tells which column was clicked. A keyset or layer click reports
// that row to the owner. A control click reports its group and control rows. Only a control click
// leaves the widths unchanged, since the description column's content follows the chosen group.
void KeysetSummaryController::handleBrowserClick() {
    const std::vector<int> path = keysetBrowser_->selectedPath();
    if (path.empty()) {
        return;
    }
    switch (path.size() - 1) {
        case SummaryPath::kKeysetColumn:
            ownerController_.keysetChangedInSummaryWindow(path[SummaryPath::kKeysetColumn]);
            adjustColumnsToWindowWidth();
            break;
        case SummaryPath::kLayerColumn:
            ownerController_.layerChangedInSummaryWindow(path[SummaryPath::kLayerColumn]);
            adjustColumnsToWindowWidth();
            break;
        case SummaryPath::kGroupColumn:
            adjustColumnsToWindowWidth();
            break;
        case SummaryPath::kControlColumn:
            ownerController_.selectionChangedInSummaryWindowToGroup(
                path[SummaryPath::kGroupColumn], path[SummaryPath::kControlColumn]);
            break;
        default:
            break;
    }
}

// ---- Widths -------------------------------------------------------------------------

double KeysetSummaryController::calcControlDescColumnWidth() const {
    const std::vector<int> chosen = keysetBrowser_->selectedPath();
    // Without a chosen row for every column before the control column there is no group to
    // measure, so only the margin is returned.
    if (chosen.size() < SummaryPath::kControlColumn) {
        return kDescriptionMargin;
    }
    SummaryPath group;
    // The group path is the chosen rows up to, but not including, the control column. Each of its
    // control rows is measured through group.child(row).
    group.rows.assign(chosen.begin(), chosen.begin() + SummaryPath::kControlColumn);
    double widest = 0;
    const std::int64_t rows = numberOfRowsInColumn(SummaryPath::kControlColumn, group);
    for (std::int64_t row = 0; row < rows; ++row) {
        widest =
            std::max(widest, textWidth(getAttributedControlDescriptorForPath(group.child(row))));
    }
    return widest + kDescriptionMargin;
}

void KeysetSummaryController::adjustColumnsToWindowWidth() {
    // The running total starts at the offset and adds each fixed column, truncating at every step:
    // 6 + 200 + 126 + 150 = 482. In an 800-pixel window, the last column gets max(widest
    // description + 24, 318). A wider result makes the browser wider than the window, and the
    // scroll area scrolls horizontally.
    double total = kFirstColumnOffset;
    for (int column = 0; column < kColumnCount - 1; ++column) {
        total = std::trunc(total + columnWidth(column));
        keysetBrowser_->setColumnWidth(column, static_cast<int>(columnWidth(column)));
    }
    const double last = std::max(calcControlDescColumnWidth(), width() - total);
    keysetBrowser_->setColumnWidth(kColumnCount - 1, static_cast<int>(last));
}

void KeysetSummaryController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The constructor resizes the window before the browser exists, so a resize event may arrive
    // while keysetBrowser_ is still null.
    if (keysetBrowser_) {
        adjustColumnsToWindowWidth();
    }
}

// ---- Icons ---------------------------------------------------------------------------

QPixmap KeysetSummaryController::genericAppIcon() const {
    return surface::GroupIconArt::genericApplicationIcon();
}

void KeysetSummaryController::creatGroupIcons() {
    // Holds one pixmap per group of layer 0 of the selected keyset, indexed by group row. A group
    // with no icon name gets a null pixmap, so its cell shows no image.
    groupIcons_.clear();
    const app::VNLModelData* model = modelData();
    const app::VNLKeyset* keyset = model ? model->selectedKeyset() : nullptr;
    const app::VNLLayer* layer = keyset ? keyset->layerAtIndex(0) : nullptr;
    const std::int64_t groups = layer ? layer->numGroups() : 0;
    for (std::int64_t group = 0; group < groups; ++group) {
        const auto name = ownerController_.constantServer().groupIconNameForGroup(group);
        groupIcons_.push_back(name ? images_.image(*name) : QPixmap());
    }
}

}  // namespace vnl::shell
