/*
 * Lists the built-in commands of the selected keyset for one control kind in a two-column browser,
 * with groups on the left and their commands on the right. The usage word for the pane's type
 * picks the groups from the command file; each selected-keyset change refetches them and rebuilds
 * the browser model and the title. A double click on a command in an unlocked pane writes it into
 * the container, updating the held action in place when it is of the made type and otherwise
 * making a new one. updateForNewAction selects the stored group and command by their names.
 */
#include "app/inspector/VNLBuiltInActionEditorView.h"

#include <QListView>
#include <QVBoxLayout>

#include "app/inspector/InspectorController.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLBuiltInAction.h"
#include "app/model/VNLBuiltInLCDDisplayAction.h"
#include "app/model/VNLBuiltInTimecodeDisplayAction.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/shell/VNLController.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/QtOwnership.h"

namespace vnl::inspector {

namespace {

// Maps a pane type to the usage word passed to the command file and to the action type the pane
// makes.
struct Kind {
    std::int64_t type;
    const char* usage;
    std::int64_t made;
};
constexpr Kind kKinds[] = {
    {app::ActionType::ButtonBuiltIn, "button", app::ActionType::ButtonBuiltIn},
    {app::ActionType::EncoderBuiltIn, "encoder", app::ActionType::EncoderBuiltIn},
    {app::ActionType::FourWayBuiltIn, "trackball", app::ActionType::FourWayBuiltIn},
    {app::ActionType::ShuttleBuiltIn, "ring", app::ActionType::ShuttleBuiltIn},
    {app::ActionType::JogBuiltIn, "wheel", app::ActionType::ShuttleBuiltIn},
    {app::ActionType::BuiltInLCDDisplay, "lcd", app::ActionType::BuiltInLCDDisplay},
    {app::ActionType::BuiltInTimecodeDisplay, "led", app::ActionType::BuiltInTimecodeDisplay},
};

// A linear search; an unknown type yields null, so its usage is empty and its made type stays the
// pane type.
const Kind* kindOf(std::int64_t type) {
    for (const Kind& kind : kKinds) {
        if (kind.type == type) {
            return &kind;
        }
    }
    return nullptr;
}

constexpr int kCellPixelSize = 10;
constexpr int kRowHeight = 18;
constexpr int kGroupColumnWidth = 150;
constexpr int kCommandColumnWidth = 200;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

std::string VNLBuiltInActionEditorView::usageFor(std::int64_t type) {
    const Kind* kind = kindOf(type);
    return kind ? kind->usage : "";
}

std::int64_t VNLBuiltInActionEditorView::madeTypeFor(std::int64_t type) {
    const Kind* kind = kindOf(type);
    return kind ? kind->made : type;
}

VNLBuiltInActionEditorView::VNLBuiltInActionEditorView(InspectorController& inspector,
                                                       std::int64_t type,
                                                       app::BuiltInCommandFile& commandFile,
                                                       QWidget* parent)
    : VNLActionEditorView(inspector, parent),
      type_(type),
      madeType_(madeTypeFor(type)),
      usage_(usageFor(type)),
      commandFile_(commandFile),
      browserTitle_(new QLabel(this)),
      browser_(surface::adoptChild(this, std::make_unique<surface::ColumnBrowser>(2))),
      commands_(new QStandardItemModel(this)) {
    auto* layout = new QVBoxLayout(this);
    browserTitle_->setWordWrap(true);
    layout->addWidget(browserTitle_);
    // The browser gets stretch 1, so it takes the height left under the title.
    layout->addWidget(browser_, 1);
    QFont cellFont = font();
    cellFont.setPixelSize(kCellPixelSize);
    browser_->setRowHeight(kRowHeight);
    browser_->setColumnWidth(kGroupColumn, kGroupColumnWidth);
    browser_->setColumnWidth(kCommandColumn, kCommandColumnWidth);
    for (int column : {kGroupColumn, kCommandColumn}) {
        browser_->columnView(column)->setFont(cellFont);
    }
    browser_->columnView(kGroupColumn)->setAccessibleName(tr("Command groups"));
    browser_->columnView(kCommandColumn)->setAccessibleName(tr("Commands"));
    browser_->setModel(commands_);
    connect(browser_->columnView(kCommandColumn), &QListView::doubleClicked, this,
            [this] { browserDoubleClick(); });
    keysetObservation_ =
        inspector.notifications().addObserver<shell::notification::VNLSelectedKeysetChange>(
            [this](const shell::notification::VNLSelectedKeysetChange&) { handleKeysetChange(); });
    // The inspector is made on first use, after the first keyset change.
    handleKeysetChange();
}

void VNLBuiltInActionEditorView::handleKeysetChange() {
    const app::VNLModelData* model = inspector().controller().modelData();
    const app::VNLKeyset* keyset = model ? model->selectedKeyset() : nullptr;
    // The list is cleared first, so without a keyset the browser is empty and the title reports no
    // commands.
    currentCommandList_.clear();
    if (keyset) {
        currentCommandList_ =
            commandFile_.listFor(app::BuiltInCommandList::keyFor(*keyset)).groupsFor(usage_);
    }
    // The browser is rebuilt before updateForNewAction, so the stored command is looked up in the
    // new list.
    reloadBrowser();
    const QString name = keyset ? text(keyset->name().value_or("")) : QString();
    browserTitle_->setText(currentCommandList_.empty()
                               ? QString("No Built In Commands available for %1").arg(name)
                               : QString("Built In Commands for %1:").arg(name));
    updateForNewAction();
}

void VNLBuiltInActionEditorView::reloadBrowser() {
    commands_->clear();
    for (const app::BuiltInCommandGroup& group : currentCommandList_) {
        auto* row = new QStandardItem(text(group.name));
        row->setEditable(false);
        if (group.isSeparator()) {
            // A separator row gets no item flags, so Qt treats it as neither enabled nor
            // selectable.
            row->setFlags(Qt::NoItemFlags);
        }
        for (const app::BuiltInCommand& command : group.commands) {
            auto* leaf = new QStandardItem(text(command.name));
            leaf->setEditable(false);
            row->appendRow(leaf);
        }
        commands_->appendRow(row);
    }
    browser_->reloadColumn(kGroupColumn);
    // Resets the browser to the empty path after the model has been rebuilt.
    browser_->selectPath({});
}

const app::BuiltInCommand* VNLBuiltInActionEditorView::selectedCommand(int& groupRow,
                                                                       int& commandRow) const {
    const std::vector<int> path = browser_->selectedPath();
    // A full path holds a group row and then a command row; with only a group picked there is no
    // command.
    if (path.size() <= kCommandColumn) {
        return nullptr;
    }
    groupRow = path[kGroupColumn];
    commandRow = path[kCommandColumn];
    // Both rows are range-checked against the current list, so a path that does not fit it yields
    // null rather than an index past the end.
    if (groupRow < 0 || static_cast<std::size_t>(groupRow) >= currentCommandList_.size()) {
        return nullptr;
    }
    const auto& commands = currentCommandList_[static_cast<std::size_t>(groupRow)].commands;
    if (commandRow < 0 || static_cast<std::size_t>(commandRow) >= commands.size()) {
        return nullptr;
    }
    return &commands[static_cast<std::size_t>(commandRow)];
}

const app::VNLBuiltInAction* VNLBuiltInActionEditorView::shownAction() const {
    const app::VNLAction* held = action().action();
    // Accepts the pane type as well as the made type, so a jog pane shows both a shuttle action
    // and a stored jog action.
    if (!held || (held->actionType() != madeType_ && held->actionType() != type_)) {
        return nullptr;
    }
    return dynamic_cast<const app::VNLBuiltInAction*>(held);
}

// A control's built-in action as the panes make it: no control, no delay, no
// repeat.
template <typename Action>
std::unique_ptr<app::VNLAction> controlBuiltIn(const app::VNLBuiltInCommand& command) {
    constexpr std::uint64_t kNoDelay = 0;
    constexpr bool kNoRepeat = false;
    return std::make_unique<Action>(nullptr, kNoDelay, kNoRepeat, command);
}

std::unique_ptr<app::VNLAction> VNLBuiltInActionEditorView::makeNewBuiltInAction(
    const app::VNLBuiltInCommand& command) const {
    // The display kinds take only the command. JogBuiltIn never reaches this switch because
    // madeTypeFor maps it to ShuttleBuiltIn, and any other made type gives no action.
    switch (madeType_) {
        case app::ActionType::ButtonBuiltIn:
            return controlBuiltIn<app::VNLButtonBuiltInAction>(command);
        case app::ActionType::EncoderBuiltIn:
            return controlBuiltIn<app::VNLEncoderBuiltInAction>(command);
        case app::ActionType::FourWayBuiltIn:
            return controlBuiltIn<app::VNL4WayBuiltInAction>(command);
        case app::ActionType::ShuttleBuiltIn:
            return controlBuiltIn<app::VNLShuttleBuiltInAction>(command);
        case app::ActionType::BuiltInLCDDisplay:
            return std::make_unique<app::VNLBuiltInLCDDisplayAction>(nullptr, command);
        case app::ActionType::BuiltInTimecodeDisplay:
            return std::make_unique<app::VNLBuiltInTimecodeDisplayAction>(nullptr, command);
        default:
            return nullptr;
    }
}

void VNLBuiltInActionEditorView::updateActionWithDataFromSender(int tag) {
    int groupRow = 0;
    int commandRow = 0;
    const app::BuiltInCommand* command =
        tag == kBrowserTag ? selectedCommand(groupRow, commandRow) : nullptr;
    if (!command) {
        return;
    }
    app::VNLBuiltInCommand chosen;
    chosen.commandGroupIndex = groupRow;
    chosen.commandIndex = commandRow;
    chosen.commandGroupName = currentCommandList_[static_cast<std::size_t>(groupRow)].name;
    chosen.commandName = command->name;
    chosen.mode = command->mode;
    // A mode 0 command is a keystroke and carries a key code and modifiers; any other mode carries
    // a procedure instead.
    if (command->mode != 0) {
        chosen.procedure = command->procedure;
    } else {
        chosen.keyCode = command->keyCode;
        chosen.modifiers = command->modifiers;
    }
    app::VNLAction* held = action().action();
    // Only an action of the made type is edited in place; a pane-type action such as a stored jog
    // action is replaced by a new action of the made type.
    auto* builtIn = held && held->actionType() == madeType_
                        ? dynamic_cast<app::VNLBuiltInAction*>(held)
                        : nullptr;
    if (!builtIn) {
        action().setAction(makeNewBuiltInAction(chosen));
        return;
    }
    builtIn->setCommandGroupIndex(chosen.commandGroupIndex);
    builtIn->setCommandIndex(chosen.commandIndex);
    builtIn->setCommandGroupName(chosen.commandGroupName);
    builtIn->setCommandName(chosen.commandName);
    builtIn->setMode(chosen.mode);
    // The procedure is copied in both modes, which for a keystroke command is the value chosen was
    // left with.
    builtIn->setProcedure(chosen.procedure);
    if (chosen.mode == 0) {
        const app::VNLKeystrokeElement keystroke(std::nullopt, chosen.keyCode, chosen.modifiers);
        // Only the first keystroke of the sequence is added or replaced; later elements stay as
        // they were.
        if (builtIn->sequence().empty()) {
            builtIn->sequence().push_back(keystroke);
        } else {
            builtIn->sequence().front() = keystroke;
        }
    }
}

void VNLBuiltInActionEditorView::browserDoubleClick() {
    int groupRow = 0;
    int commandRow = 0;
    // In a locked pane, or on a double click that is not on a command, nothing changes.
    if (locked() || !selectedCommand(groupRow, commandRow)) {
        return;
    }
    handleActionParameterChange(kBrowserTag);
    if (const auto* builtIn = dynamic_cast<const app::VNLBuiltInAction*>(action().action())) {
        // After the edit, the command's name becomes the control's user name.
        inspector().changeUserName(builtIn->commandName().value_or(""));
    }
}

// Selects the stored group and command by name, column by column, so that
// names holding the browser's path separator select the right rows.
void VNLBuiltInActionEditorView::updateForNewAction() {
    const app::VNLBuiltInAction* shown = shownAction();
    if (!shown) {
        // A missing action, or one of another type, leaves the browser's selection as it is.
        return;
    }
    std::vector<int> path;
    for (std::size_t g = 0; g < currentCommandList_.size(); ++g) {
        const app::BuiltInCommandGroup& group = currentCommandList_[g];
        // Separator rows are skipped even when their name matches.
        if (group.isSeparator() || group.name != shown->commandGroupName().value_or("")) {
            continue;
        }
        path.push_back(static_cast<int>(g));
        for (std::size_t c = 0; c < group.commands.size(); ++c) {
            if (group.commands[c].name == shown->commandName().value_or("")) {
                path.push_back(static_cast<int>(c));
                break;
            }
        }
        // The first matching group wins; if its command is not found, the path holds only the
        // group row.
        break;
    }
    // When no group matches, the path passed here is empty.
    browser_->selectPath(path);
}

}  // namespace vnl::inspector
