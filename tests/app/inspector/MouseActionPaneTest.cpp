// The mouse pane: operations, the location type and the capture of a pointer
// position over the keyset's application, with the window under the pointer
// answered by the test.

#include "app/inspector/VNLMouseActionEditorView.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLMouseAction.h"
#include "platform/workspace/DesktopEntryIndex.h"
#include "platform/x11/WindowUnderPointer.h"
#include "tests/app/inspector/InspectorFixture.h"

namespace vnl::inspector::test {
namespace {

namespace notification = shell::notification;

// Takes the place of the X lookup: pointer and window return whatever the test has set, and are
// empty until then.
class ScriptedLookup : public x11::WindowUnderPointer {
  public:
    explicit ScriptedLookup(const workspace::DesktopEntryIndex& entries)
        : WindowUnderPointer(entries) {}
    std::optional<Point> pointer() override { return pointerAt; }
    std::optional<Window> windowUnderPointer() override { return window; }

    std::optional<Point> pointerAt;
    std::optional<Window> window;
};

class MouseActionPaneTest : public InspectorFixture {
  protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        // The inspector owns the lookup, and scripted keeps a raw pointer so tests can set the
        // pointer and window later.
        auto lookup = std::make_unique<ScriptedLookup>(entries);
        scripted = lookup.get();
        inspector->setWindowLookup(std::move(lookup));
        app::VNLKeyset& keyset = *model().keysetAtIndex(0);
        // The keyset's signature and bundle id are what a captured window's application is
        // compared against.
        keyset.setSignature(plist::fourCCFromString("EdIt"));
        keyset.setBundleID("org.example.Editor");
        control(0, 0)->setAction(nullptr);
        // The control is emptied, then button 1 is selected before button 0, so button 0 is taken
        // up afresh and shows the mouse pane.
        controller->handleVNLControl(1, 0);
        controller->handleVNLControl(0, 0);
        pane = inspector->shownEditorView()->findChild<VNLMouseActionEditorView*>();
        ASSERT_NE(pane, nullptr);
    }

    // Moves the popup to the entry whose data is tag, then reports the change to the pane with
    // senderTag, which names the popup that changed.
    void choose(QComboBox* popup, int tag, int senderTag) {
        popup->setCurrentIndex(popup->findData(tag));
        pane->handleActionParameterChange(senderTag);
    }

    const app::VNLMouseAction* stored() {
        return dynamic_cast<const app::VNLMouseAction*>(control(0, 0)->action());
    }

    // The pointer at (x, y) over a 400 x 200 window at (100, 50).
    void pointAt(int x, int y, std::uint32_t signature = plist::fourCCFromString("EdIt"),
                 std::string bundle = "org.example.Editor") {
        scripted->pointerAt = x11::WindowUnderPointer::Point{x, y};
        x11::WindowUnderPointer::Window window;
        window.application.signature = signature;
        window.application.bundleId = std::move(bundle);
        window.title = "Timeline";
        window.position = {100, 50};
        window.width = 400;
        window.height = 200;
        scripted->window = window;
    }

    // Clicks capture and then ends it through the menu action, in the same order a user takes.
    void capture() {
        pane->captureButton()->click();
        controller->performMenuAction(shell::MenuAction::handleEndCapture, 0);
    }

    // An empty desktop entry index, enough for the lookup's constructor.
    workspace::DesktopEntryIndex entries{{}};
    ScriptedLookup* scripted = nullptr;
    VNLMouseActionEditorView* pane = nullptr;
};

TEST_F(MouseActionPaneTest, AnOperationMakesAnActionAndNoneDeletesIt) {
    // Operation 2 creates a mouse action with location type 0 and no modifiers, and enables the
    // location popup; operation 0 deletes the action.
    choose(pane->mouseActionPopUp(), 2, VNLMouseActionEditorView::kOperationTag);
    ASSERT_NE(stored(), nullptr);
    EXPECT_EQ(stored()->actionType(), app::ActionType::ButtonMouse);
    EXPECT_EQ(stored()->operation(), 2u);
    EXPECT_EQ(stored()->locationType(), 0u);
    EXPECT_EQ(stored()->modifierFlags(), 0u);
    EXPECT_TRUE(pane->mouseCapturePopUp()->isEnabled());
    choose(pane->mouseActionPopUp(), 0, VNLMouseActionEditorView::kOperationTag);
    EXPECT_EQ(control(0, 0)->action(), nullptr);
}

TEST_F(MouseActionPaneTest, ACaptureStoresThePointRelativeToTheWindow) {
    choose(pane->mouseActionPopUp(), 1, VNLMouseActionEditorView::kOperationTag);
    choose(pane->mouseCapturePopUp(), 3, VNLMouseActionEditorView::kLocationTag);
    EXPECT_TRUE(pane->captureButton()->isVisibleTo(pane));
    pointAt(200, 80);  // a quarter of the width, 30 from the top
    capture();
    ASSERT_NE(stored(), nullptr);
    // Type 3 stores x as a fraction of the width, (200 - 100) / 400 = 0.25, and y as pixels from
    // the window top, 80 - 50 = 30.
    EXPECT_EQ(stored()->location(), (app::VNLPoint{0.25, 30}));
    EXPECT_EQ(stored()->windowName(), "Timeline");
    EXPECT_EQ(pane->captureDescription()->text().toStdString(),
              "Move mouse pointer to 30 from top, 25% of width of window \"Timeline\" before "
              "clicking");
    EXPECT_FALSE(controller->capturing());

    // The corners.
    const std::pair<std::uint32_t, app::VNLPoint> cases[] = {
        {1, {100, 30}}, {2, {300, 30}}, {4, {100, 170}}, {5, {300, 170}}, {6, {0.25, 170}},
        {7, {200, 80}}};
    // The same scripted point is read from each corner: from the left 200 - 100 = 100, from the
    // right 500 - 200 = 300, from the top 30, from the bottom 250 - 80 = 170; type 7 keeps the
    // screen point and names the window "Screen".
    for (const auto& [type, expected] : cases) {
        SCOPED_TRACE(type);
        choose(pane->mouseCapturePopUp(), static_cast<int>(type),
               VNLMouseActionEditorView::kLocationTag);
        capture();
        EXPECT_EQ(stored()->location(), expected);
    }
    EXPECT_EQ(stored()->windowName(), "Screen");
}

TEST_F(MouseActionPaneTest, OnlyTheKeysetsApplicationCanBeCaptured) {
    choose(pane->mouseActionPopUp(), 1, VNLMouseActionEditorView::kOperationTag);
    choose(pane->mouseCapturePopUp(), 1, VNLMouseActionEditorView::kLocationTag);
    // A window of another application leaves the location unset, asks for the keyset's application
    // by name and keeps the capture button shown.
    pointAt(200, 80, plist::fourCCFromString("Othr"), "org.example.Other");
    capture();
    EXPECT_EQ(stored()->location(), (app::VNLPoint{}));
    EXPECT_EQ(pane->captureDescription()->text().toStdString(),
              "Please place the mouse pointer over the application Default");
    EXPECT_TRUE(pane->captureButton()->isVisibleTo(pane));

    // A keyset without a signature matches by bundle identifier only.
    model().keysetAtIndex(0)->setSignature(app::VNLKeyset::kUnknownSignature);
    // With the unknown signature on both sides, a different bundle id still fails the match.
    pointAt(200, 80, app::VNLKeyset::kUnknownSignature, "org.example.Other");
    capture();
    EXPECT_EQ(stored()->location(), (app::VNLPoint{}));
    // A matching bundle id succeeds even though the signatures differ, and type 1 stores the point
    // from the left and top.
    pointAt(200, 80, plist::fourCCFromString("Othr"), "org.example.Editor");
    capture();
    EXPECT_EQ(stored()->location(), (app::VNLPoint{100, 30}));
}

TEST_F(MouseActionPaneTest, ACaptureNeverLandsOnAnotherControl) {
    choose(pane->mouseActionPopUp(), 1, VNLMouseActionEditorView::kOperationTag);
    choose(pane->mouseCapturePopUp(), 7, VNLMouseActionEditorView::kLocationTag);
    // The capture starts on button 0, but the user selects button 1 before ending it.
    pane->captureButton()->click();
    // The user picks another button that has a mouse action too.
    const app::VNLButtonMouseAction other(1, nullptr);
    control(0, 1)->setAction(&other);
    controller->handleVNLControl(1, 0);
    pointAt(10, 10);
    // Ending the capture now writes nothing: neither the newly selected control nor the one that
    // started the capture gets a location.
    controller->performMenuAction(shell::MenuAction::handleEndCapture, 0);
    EXPECT_EQ(dynamic_cast<const app::VNLMouseAction*>(control(0, 1)->action())->location(),
              (app::VNLPoint{}));
    EXPECT_EQ(stored()->location(), (app::VNLPoint{}));
}

}  // namespace
}  // namespace vnl::inspector::test
