#pragma once
// The built-in command pane of one control or display kind: the commands of
// the selected keyset's application made for that kind, from the built-in
// command list in the support folder, in a two-column browser (groups, their
// commands; separator lines as disabled rows). A double click on a command
// assigns it and names the control after it.
//
// The jog wheel's commands are carried by shuttle built-in actions (the
// driver runs those on any control and has none of the jog's own type), so
// the jog pane makes and recognises shuttle built-in actions.

#include <QLabel>
#include <QStandardItemModel>
#include <cstdint>
#include <string>
#include <vector>

#include "app/inspector/VNLActionEditorView.h"
#include "app/model/BuiltInCommandFile.h"
#include "app/model/BuiltInCommandList.h"
#include "app/model/VNLBuiltInAction.h"
#include "app/surface/kit/ColumnBrowser.h"

namespace vnl::inspector {

class VNLBuiltInActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    static constexpr int kBrowserTag = 0;
    static constexpr int kGroupColumn = 0;
    static constexpr int kCommandColumn = 1;

    // `type` is the built-in type code of the kind (0x101 ... 0x501, 0x100008,
    // 0x100208); the command list comes from `commandFile`, which the
    // inspector's built-in panes share.
    VNLBuiltInActionEditorView(InspectorController& inspector, std::int64_t type,
                               app::BuiltInCommandFile& commandFile, QWidget* parent = nullptr);

    // The type of the actions this pane makes and shows.
    std::int64_t actionType() const override { return madeType_; }
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    // The list's word for the control kind of a built-in type code (empty for
    // another code).
    static std::string usageFor(std::int64_t type);
    // The type of the actions the pane of a built-in type code makes.
    static std::int64_t madeTypeFor(std::int64_t type);

    void handleKeysetChange();
    void browserDoubleClick();

    surface::ColumnBrowser* browser() const { return browser_; }
    QLabel* browserTitle() const { return browserTitle_; }
    const std::vector<app::BuiltInCommandGroup>& currentCommandList() const {
        return currentCommandList_;
    }

  private:
    void reloadBrowser();
    const app::BuiltInCommand* selectedCommand(int& groupRow, int& commandRow) const;
    // The held built-in action this pane shows: its own type, or the jog's
    // type for the jog pane (stored by earlier versions).
    const app::VNLBuiltInAction* shownAction() const;
    std::unique_ptr<app::VNLAction> makeNewBuiltInAction(
        const app::VNLBuiltInCommand& command) const;

    const std::int64_t type_;
    const std::int64_t madeType_;
    const std::string usage_;
    app::BuiltInCommandFile& commandFile_;
    std::vector<app::BuiltInCommandGroup> currentCommandList_;
    QLabel* browserTitle_;
    surface::ColumnBrowser* browser_;
    QStandardItemModel* commands_;
    shell::NotificationCenter::Observation keysetObservation_;
};

}  // namespace vnl::inspector
