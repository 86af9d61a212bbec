// Building windows from layouts: every layout the application ships (and the
// kit sheet) passes validation with the real pictures; the kit sheet builds
// into its widgets with outlets, actions and delegates connected and set-up
// run in order; forms load by name; unknown interfaces and classes fail.

#include <QLabel>
#include <QTest>

#include "app/surface/builder/InterfaceLoader.h"
#include "app/surface/builder/LayoutBuilder.h"
#include "app/surface/kit/CellMatrix.h"
#include "app/surface/kit/DisplayView.h"
#include "app/surface/kit/GroupSelectorButton.h"
#include "app/surface/kit/PictureButton.h"
#include "app/surface/kit/PictureView.h"
#include "app/surface/kit/RadioController.h"
#include "app/surface/layout/LayoutValidator.h"
#include "platform/log/Log.h"
#include "tests/app/surface/kit/SurfaceTestSupport.h"

namespace vnl::surface {
namespace {

// Stands in for a window's owner. It keeps connected outlets by name and logs each action, radio
// change, display press and awake call as a string, in the order they occur.
class RecordingOwner : public InterfaceOwner {
  public:
    // std::less<> permits lookups by string_view, while operator[] still inserts missing names
    // with a null value.
    std::map<std::string, QObject*, std::less<>> outlets;
    std::vector<std::string> events;

    SurfaceView::Action actionNamed(std::string_view selector) override {
        // An empty action for this one selector lets a test exercise a missing action. Every other
        // selector gets a closure that logs its own name.
        if (selector == "handleNoSuchThing:") {
            return {};
        }
        // The selector is copied into the closure because the string_view may not outlive this
        // call.
        return [this, name = std::string(selector)](QObject&) { events.push_back(name); };
    }
    void connectOutlet(std::string_view name, QObject& object) override {
        // A second connection under the same name replaces the first.
        outlets[std::string(name)] = &object;
    }
    void radioControllerChangedState(RadioController&, std::int64_t value) override {
        events.push_back("radio " + std::to_string(value));
    }
    void handleDisplay(std::int64_t index, std::int64_t group) override {
        events.push_back("display " + std::to_string(group) + "/" + std::to_string(index));
    }
    void windowIsAwake() override {
        // If wButtons was never connected, operator[] yields null and the cast gives null, so
        // "window awake early" is logged.
        const auto* m = dynamic_cast<CellMatrix*>(outlets["wButtons"]);
        // Views are set up before the window: the W matrix (tag 2) dropped its selection.
        events.push_back(m && !m->selectedCell() ? "window awake after views"
                                                 : "window awake early");
    }
    void awakeFromLayout() override { events.push_back("owner awake"); }

    template <class T>
    T& outlet(const std::string& name) {
        auto* object = dynamic_cast<T*>(outlets[name]);
        // A missing outlet or one of the wrong type records a failure that names the outlet.
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
};

class LayoutBuilderTest : public ::testing::Test {
  protected:
    test::SurfaceFixture fixture;
    // Declared after the fixture because it is built from the fixture's context, layouts and
    // classes.
    InterfaceLoader loader{fixture.context, fixture.resources.layouts(),
                           fixture.resources.classes()};
    RecordingOwner owner;
};

TEST_F(LayoutBuilderTest, EveryLayoutPassesValidation) {
    const LayoutValidator validator(
        fixture.server, fixture.resources.info(),
        [this](std::string_view name) { return fixture.resources.images().contains(name); });
    const auto names = fixture.resources.layouts().names();
    EXPECT_NE(std::find(names.begin(), names.end(), "KitSheet"), names.end());
    for (const std::string& name : names) {
        const auto layout = fixture.resources.layouts().read(name);
        ASSERT_TRUE(layout.ok()) << layout.error;
        // Each problem is reported as a separate failure, so one run lists them all.
        for (const std::string& problem : validator.validate(*layout.layout)) {
            ADD_FAILURE() << problem;
        }
    }
}

TEST_F(LayoutBuilderTest, KitSheetBuildsConnectedAndSetUp) {
    auto window = loader.load("KitSheet", owner);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(520, 300));
    // Views finish setting up before the window is told it is awake, and the owner is told last.
    EXPECT_EQ(owner.events, (std::vector<std::string>{"window awake after views", "owner awake"}));
    owner.events.clear();

    // Group 0 keeps the cell selected in the layout; other groups drop theirs.
    auto& m = owner.outlet<CellMatrix>("mButtons");
    EXPECT_EQ(m.selectedTag(), 2);
    EXPECT_TRUE(m.cellWithTag(2)->state());
    EXPECT_EQ(m.cellWithTag(2)->accessibleName(), "M3");
    EXPECT_FALSE(owner.outlet<CellMatrix>("wButtons").cellWithTag(6)->state());
    EXPECT_EQ(owner.outlet<CellMatrix>("layerSelectorMatrix").cellWithTag(0)->titleColor(),
              QColor(Qt::white));
    EXPECT_EQ(owner.outlet<PictureView>("hardwareImage").imageName(), "KitSheet.png");
    EXPECT_EQ(owner.outlet<GroupSelectorButton>("groupSelector3").tag(), 2);
    EXPECT_EQ(owner.outlet<DisplayView>("lcdLine2").displayIndex(),
              fixture.server.idForLCDDisplay(0, 1));
    EXPECT_EQ(owner.outlet<PictureButton>("pictureButton").tag(), 16);

    QTest::mouseClick(m.cellWithTag(4), Qt::LeftButton);
    QTest::mouseClick(&owner.outlet<ImageStateButton>("assignButton"), Qt::LeftButton);
    QTest::mouseClick(&owner.outlet<DisplayView>("lcdLine1"), Qt::LeftButton);
    // The events arrive in click order: the matrix's action, the radio value 0x0B04 (11 × 256 + 4
    // = 2820) and the press on display 0 of group 0.
    EXPECT_EQ(owner.events,
              (std::vector<std::string>{"handleVNLControl:", "radio 2820", "display 0/0"}));
    auto& radio = owner.outlet<RadioController>("radioController");
    EXPECT_EQ(radio.value(), 0x0B04);
    EXPECT_TRUE(owner.outlet<ImageStateButton>("assignButton").state());
}

TEST_F(LayoutBuilderTest, FinishReachesEveryViewThatFollowsIt) {
    auto window = loader.load("KitSheet", owner);
    ASSERT_NE(window, nullptr);
    // The dark finish renames widget pictures with "_Slt" and the body picture with "_Slate".
    // Applying silver afterwards brings back the plain ".png" names.
    static_cast<PictureWindow&>(*window).applyFinish(HardwareFinish::Dark);
    EXPECT_EQ(owner.outlet<CellMatrix>("mButtons").cellWithTag(0)->imageName(),
              "tsl_btn_off_Slt.png");
    EXPECT_EQ(owner.outlet<PictureView>("hardwareImage").imageName(), "KitSheet_Slate.png");
    // Single buttons and layer selectors take the finish's pictures as well.
    EXPECT_EQ(owner.outlet<ImageStateButton>("shiftButton").alternateImageName(),
              "rect_btn_on_Slt.png");
    EXPECT_EQ(owner.outlet<CellMatrix>("layerSelectorMatrix").cellWithTag(3)->imageName(),
              "small_rect_off_Slt.png");
    static_cast<PictureWindow&>(*window).applyFinish(HardwareFinish::Silver);
    EXPECT_EQ(owner.outlet<ImageStateButton>("shiftButton").imageName(), "rect_btn_off.png");
}

TEST_F(LayoutBuilderTest, FormsLoadByNameAndUnknownNamesFail) {
    int built = 0;
    // Registering a form under a name lets load build it through the factory instead of a layout.
    loader.registerForm("AboutBox", [&](InterfaceOwner&) {
        ++built;
        return std::make_unique<QLabel>("about");
    });
    EXPECT_TRUE(loader.knows("AboutBox"));
    EXPECT_NE(loader.load("AboutBox", owner), nullptr);
    EXPECT_EQ(built, 1);
    // A form built through a factory sends only the owner's awake call, not the window's.
    EXPECT_EQ(owner.events, std::vector<std::string>{"owner awake"});

    // Collects log lines written during its scope, so the test can check the message text.
    log::Capture capture;
    EXPECT_EQ(loader.load("NoSuchWindow", owner), nullptr);
    EXPECT_TRUE(capture.contains("no interface named \"NoSuchWindow\""));
    // A name shaped like a path is refused.
    EXPECT_EQ(loader.load("../KitSheet", owner), nullptr);
}

TEST_F(LayoutBuilderTest, UnknownClassOrActionIsNamed) {
    auto layout = fixture.resources.layouts().read("KitSheet");
    ASSERT_TRUE(layout.ok());
    // A missing action is not fatal: the build still returns a window and logs the layout file,
    // the 1-based view number, the class and the tag.
    layout.layout->views[0].action = "handleNoSuchThing:";
    log::Capture capture;
    const LayoutBuilder builder(fixture.context, fixture.resources.classes());
    EXPECT_NE(builder.build(*layout.layout, owner), nullptr);
    EXPECT_TRUE(
        capture.contains("KitSheet.plist: view 1 (TesselMatrix, tag 0): the owner has no action "
                         "\"handleNoSuchThing:\""))
        << capture.all();

    // An unknown class is fatal, and build returns null. The missing action set on view 0 is still
    // in place at this point.
    layout.layout->views[1].className = "NoSuchClass";
    EXPECT_EQ(builder.build(*layout.layout, owner), nullptr);
    EXPECT_TRUE(capture.contains("KitSheet.plist: view 2 (NoSuchClass, tag 2): unknown class"));
}

}  // namespace
}  // namespace vnl::surface
