// The two pictures a person checks when the kit or its art changes: the kit
// sheet (every kit widget in its states, both finishes) and the art sheet
// (every generic picture, both finishes), each against its reference.

#include <QPainter>

#include "app/surface/builder/InterfaceLoader.h"
#include "app/surface/kit/BankTextMatrix.h"
#include "app/surface/kit/CellMatrix.h"
#include "app/surface/kit/DisplayView.h"
#include "app/surface/kit/GroupSelectorButton.h"
#include "app/surface/kit/PictureButton.h"
#include "app/surface/kit/PictureWindow.h"
#include "app/surface/kit/RadioController.h"
#include "app/surface/shot/ArtSheet.h"
#include "tests/app/surface/kit/ScreenReference.h"
#include "tests/app/surface/kit/SurfaceTestSupport.h"

namespace vnl::surface {
namespace {

// Records each outlet the loader connects, keyed by name, so a test can reach widgets after
// loading. A later connection with the same name replaces the earlier one.
class Outlets : public InterfaceOwner {
  public:
    void connectOutlet(std::string_view name, QObject& object) override {
        objects[std::string(name)] = &object;
    }
    template <class T>
    T& get(const std::string& name) {
        // at() throws if no outlet has that name, and a reference dynamic_cast throws if the
        // object has another type, so a renamed or retyped outlet fails the test.
        return dynamic_cast<T&>(*objects.at(name));
    }
    std::map<std::string, QObject*> objects;
};

// Puts widgets into non-default states, such as a bank, a radio value, lit group slots, LCD text,
// a selected colour cell and a followed selection, so the sheet shows those looks as well as
// resting pictures. It can only run after loading, because the outlets exist only then.
void putInTheirStates(Outlets& o) {
    o.get<BankTextMatrix>("bankTextMatrix1").setBank(3);
    o.get<RadioController>("radioController").setValue(0x0808);
    auto& first = o.get<GroupSelectorButton>("groupSelector1");
    first.showColorSlot(0);
    first.setState(true);
    o.get<GroupSelectorButton>("groupSelector2").showColorSlot(5);
    auto& line1 = o.get<DisplayView>("lcdLine1");
    line1.setTextSource([] { return QString("HELLO"); });
    line1.setSelected(true);
    o.get<DisplayView>("lcdLine2").setTextSource([] { return QString("Track 1  Pan"); });
    o.get<DisplayView>("timecode").setSelected(true);
    auto& colours = o.get<CellMatrix>("onColorEditor");
    colours.selectCellWithTag(12);
    // selectedCell() is dereferenced directly, so this relies on onColorEditor having a cell
    // tagged 12.
    colours.selectedCell()->setState(true);
    o.get<PictureButton>("pictureButton").followRemoteSelection(16, 2);
}

TEST(ScreenshotTest, KitSheet) {
    test::SurfaceFixture fixture;
    InterfaceLoader loader(fixture.context, fixture.resources.layouts(),
                           fixture.resources.classes());
    Outlets outlets;
    auto loaded = loader.load("KitSheet", outlets);
    ASSERT_NE(loaded, nullptr);
    // The cast is unchecked, so the KitSheet layout's root view must be a PictureWindow for the
    // rest of the test to be valid.
    auto& window = static_cast<PictureWindow&>(*loaded);
    putInTheirStates(outlets);

    // This grab must come before applyFinish, because grab() captures whatever finish is current;
    // swapping the steps would produce two dark images.
    const QImage silver = window.grab().toImage();
    window.applyFinish(HardwareFinish::Dark);
    const QImage dark = window.grab().toImage();
    // Both finishes are compared as one stacked picture against the "kit-sheet" reference. An
    // empty string means a match, and any other string is the description printed on failure.
    const std::string difference = test::differenceFromReference(
        test::stacked(silver, dark), "kit-sheet", test::Tolerance::Text);
    EXPECT_TRUE(difference.empty()) << difference;
}

TEST(ScreenshotTest, ArtSheet) {
    // Uses the shipped dictionary rather than the kit-sheet fixture, so only the shipped generic
    // pictures appear on the art sheet.
    const SurfaceResources shipped(app::AppInfo::dictionary());
    const std::string difference = test::differenceFromReference(
        ArtSheet::render(shipped.images()), "art-sheet", test::Tolerance::Text);
    EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
}  // namespace vnl::surface
