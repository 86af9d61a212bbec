// The inspector as a person sees it, editor view by editor view and tab by
// tab: every text reads on its background and every check and radio box can
// be seen (enabled and with the keyset locked), every tab shows its whole
// title, and each editor view's panes, side by side, look like their
// reference picture; so does a button's Keys pane with a keystroke whose
// modifiers it names by this desktop's names.

#include <QApplication>
#include <functional>

#include "app/inspector/InspectorSheet.h"
#include "app/model/VNLButtonKeySequenceAction.h"
#include "app/model/VNLControl.h"
#include "tests/app/inspector/InspectorFixture.h"
#include "tests/app/inspector/TextContrast.h"
#include "tests/app/surface/kit/ScreenReference.h"

namespace vnl::inspector::test {
namespace {

// WCAG: 4.5:1 for text, 3:1 for the parts of a control a person must see.
constexpr double kReadableRatio = 4.5;
constexpr double kVisibleRatio = 3.0;

using Editor = InspectorSheet::Editor;

class InspectorLooksTest : public InspectorFixture {
  protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        panel().show();
        QCoreApplication::processEvents();
    }

    QWidget& panel() { return inspector->panel(); }

    // Calls `look` once for every tab of every editor view, that tab shown.
    void forEveryPane(const std::function<void(const Editor&, const QString& tab)>& look) {
        for (const Editor& editor : InspectorSheet::editors()) {
            inspector->setEditor(editor.type);
            surface::TaggedTabWidget* tabs = inspector->shownEditorView()->editorTabs();
            ASSERT_NE(tabs, nullptr) << editor.name;
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->selectTabWithIdentifier(tabs->identifierAt(i));
                QCoreApplication::processEvents();
                look(editor, tabs->tabText(i));
            }
        }
    }

    void setLocked(bool locked) {
        controller->setKeysetLockState(locked);
        QCoreApplication::processEvents();
    }

    void expectReadable(const char* state) {
        forEveryPane([&](const Editor& editor, const QString& tab) {
            const QImage picture = panel().grab().toImage();
            const auto expectAtLeast = [&](const std::vector<TextContrast>& found, double ratio) {
                for (const TextContrast& text : found) {
                    EXPECT_GE(text.ratio, ratio)
                        << state << ", " << editor.name << " / " << tab.toStdString() << ": "
                        << text.what << " #" << std::hex << (text.ink & 0xFFFFFF) << " on #"
                        << (text.background & 0xFFFFFF);
                }
            };
            expectAtLeast(measureText(panel(), picture), kReadableRatio);
            expectAtLeast(measureBoxes(panel(), picture), kVisibleRatio);
        });
    }
};

TEST_F(InspectorLooksTest, EveryTextReadsAndEveryBoxShowsEnabledAndLocked) {
    expectReadable("enabled");
    setLocked(true);
    expectReadable("locked");
}

TEST_F(InspectorLooksTest, EveryTabShowsItsWholeTitleWithinThePanel) {
    for (const Editor& editor : InspectorSheet::editors()) {
        inspector->setEditor(editor.type);
        surface::TaggedTabWidget& tabs = *inspector->shownEditorView()->editorTabs();
        tabs.selectTabWithIdentifier(tabs.identifierAt(0));
        QCoreApplication::processEvents();
        const QTabBar& bar = *tabs.tabBar();
        for (int i = 0; i < tabs.count(); ++i) {
            const std::string where =
                std::string(editor.name) + " / " + tabs.tabText(i).toStdString();
            EXPECT_TRUE(bar.rect().contains(bar.tabRect(i))) << where << " lies beyond the strip";
            EXPECT_GE(bar.tabRect(i).width(), bar.fontMetrics().horizontalAdvance(tabs.tabText(i)))
                << where << " is cut short";
        }
    }
}

TEST_F(InspectorLooksTest, EveryPaneLooksLikeItsReference) {
    for (const InspectorSheet::Sheet& sheet : InspectorSheet::render(*inspector)) {
        const std::string difference = surface::test::differenceFromReference(
            sheet.picture, "inspector-" + sheet.name, surface::test::Tolerance::Text);
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

TEST_F(InspectorLooksTest, TheKeysPaneNamesTheModifiersAsThisDesktopDoes) {
    auto action = std::make_unique<app::VNLButtonKeySequenceAction>(nullptr, 50, false);
    app::VNLKeySequenceAction::addKeystroke(
        "a", 0, app::ModifierFlag::Command | app::ModifierFlag::Shift, action->sequence());
    control(0, 0)->setAction(std::move(action));
    controller->handleVNLControl(4, 0);
    controller->handleVNLControl(0, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(inspector->shownEditorView()->editorTabs()->currentIdentifier(), "KEYS");
    const std::string difference = surface::test::differenceFromReference(
        panel().grab().toImage(), "inspector-keys-modifiers", surface::test::Tolerance::Text);
    EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
}  // namespace vnl::inspector::test
