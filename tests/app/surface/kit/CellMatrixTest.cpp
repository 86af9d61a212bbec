// Cell matrices: a click selects, lights and sends the action; the cell a
// selected control lights per matrix class; following remote selections,
// other groups and displays; banks, layers, line counts, titles and finishes.

#include <QSignalSpy>
#include <QTest>

#include "app/surface/kit/BankSelectMatrix.h"
#include "app/surface/kit/BankTextMatrix.h"
#include "app/surface/kit/CellMatrix.h"
#include "app/surface/kit/LayerSelectMatrix.h"
#include "tests/app/surface/kit/SurfaceTestSupport.h"

namespace vnl::surface {
namespace {

using test::SurfaceFixture;

// One tag per cell, from 0 to count - 1 in cell order.
std::vector<std::int64_t> tagsUpTo(std::int64_t count) {
    std::vector<std::int64_t> tags;
    for (std::int64_t i = 0; i < count; ++i) {
        tags.push_back(i);
    }
    return tags;
}

class CellMatrixTest : public ::testing::Test {
  protected:
    SurfaceFixture fixture;

    // Builds a matrix with the traits of the named view class and one tag per cell in order, sized
    // at 20 pixels per cell. Every cell gets "rect_btn_off" and "rect_btn_on" as its off and on
    // pictures.
    std::unique_ptr<CellMatrix> make(std::string_view className, std::int64_t tag,
                                     LayoutGrid grid = {1, 8}) {
        auto matrix = std::make_unique<CellMatrix>(fixture.resources.images(), grid,
                                                   tagsUpTo(grid.cellCount()),
                                                   MatrixTraits::of(*findViewClass(className)));
        matrix->setTag(tag);
        matrix->resize(grid.columns * 20, grid.rows * 20);
        for (std::size_t i = 0; i < matrix->cellCount(); ++i) {
            matrix->setCellImages(*matrix->cellAtIndex(i), "rect_btn_off", "rect_btn_on");
        }
        return matrix;
    }

    // Collects the tags of the cells whose state is on, in cell order.
    static std::vector<std::int64_t> litTags(const CellMatrix& matrix) {
        std::vector<std::int64_t> lit;
        for (std::size_t i = 0; i < matrix.cellCount(); ++i) {
            if (matrix.cellAtIndex(i)->state()) {
                lit.push_back(matrix.cellAtIndex(i)->tag());
            }
        }
        return lit;
    }
};

// The action receives the matrix as its sender. By the time the action runs, the clicked cell is
// already selected and is the only lit cell. The cell lit before shows its off picture again.
TEST_F(CellMatrixTest, ClickSelectsLightsThenSendsTheAction) {
    auto matrix = make("TesselMatrix", 12);
    std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> sent;
    matrix->setAction([&](QObject& sender) {
        auto& m = static_cast<CellMatrix&>(sender);
        sent.emplace_back(m.selectedTag().value_or(-1), litTags(m));
    });
    QTest::mouseClick(matrix->cellWithTag(3), Qt::LeftButton);
    QTest::mouseClick(matrix->cellWithTag(5), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::pair<std::int64_t, std::vector<std::int64_t>>{3, {3}}));
    EXPECT_EQ(sent[1], (std::pair<std::int64_t, std::vector<std::int64_t>>{5, {5}}));
    EXPECT_EQ(matrix->cellWithTag(5)->shownImageName(), "rect_btn_on");
    EXPECT_EQ(matrix->cellWithTag(3)->shownImageName(), "rect_btn_off");
}

TEST_F(CellMatrixTest, SelectedControlLightsTheCellOfItsClass) {
    struct Case {
        std::string_view className;
        std::int64_t control;
        std::int64_t lit;
    };
    // Some classes light the cell with the control's own index. Others map the index onto their
    // cells: for example 11 lights cell 3 in both channel classes, 31 lights 7, and 53 lights 5.
    const Case cases[] = {
        {"VNLMatrix", 5, 5},
        {"TesselMatrix", 7, 7},
        {"TesselHideableMatrix", 2, 2},
        {"VNLMatrixWithWhiteText", 4, 4},
        {"VNLChannelMatrix", 11, 3},
        {"VNLLCDButtonControlMatrix", 17, 1},
        {"TesselChannelMatrix", 11, 3},
        {"TesselLCDButtonChannelMatrix", 31, 7},
        {"TesselKyLCDButtonMatrix", 53, 5},
        {"TesselKyParamButtonMatrix", 12, 2},
        {"TesselKyActionButtonMatrix", 7, 3},
    };
    for (const Case& c : cases) {
        auto matrix = make(c.className, 40, {1, 24});
        // The group given is 40, the matrix's own tag, so the selection applies to this matrix.
        matrix->followRemoteSelection(40, c.control, false);
        EXPECT_EQ(litTags(*matrix), std::vector<std::int64_t>{c.lit}) << c.className;
        EXPECT_EQ(matrix->selectedTag(), c.lit) << c.className;
    }
}

// Control 2 lights cell 2, and in this class control 10 maps to the same cell 2. So without the
// force flag the selection looks unchanged and nothing happens, and with the flag the cell is lit
// again.
TEST_F(CellMatrixTest, RemoteSelectionOfTheLitCellNeedsTheForceFlag) {
    auto matrix = make("TesselChannelMatrix", 23);
    matrix->followRemoteSelection(23, 2, false);
    // Someone turned the lit cell off behind the matrix's back: without the
    // flag nothing changes, with it the cell is selected and lit again.
    matrix->cellWithTag(2)->setState(false);
    matrix->followRemoteSelection(23, 10, false);
    EXPECT_TRUE(litTags(*matrix).empty());
    matrix->followRemoteSelection(23, 10, true);
    EXPECT_EQ(litTags(*matrix), std::vector<std::int64_t>{2});
}

// Selecting another group, or a display, clears both the light and the selection. Sending the same
// control again therefore lights it anew instead of being skipped. Selecting the matrix's own
// group keeps the light, and a remote selection for group 6 turns it off.
TEST_F(CellMatrixTest, ControlLitAgainAfterAnotherGroupOrADisplayWasSelected) {
    auto matrix = make("TesselMatrix", 5);
    matrix->followRemoteSelection(5, 1, false);
    matrix->followSelectedGroup(9);
    EXPECT_TRUE(litTags(*matrix).empty());
    EXPECT_FALSE(matrix->selectedTag());
    matrix->followRemoteSelection(5, 1, false);
    EXPECT_EQ(litTags(*matrix), std::vector<std::int64_t>{1});

    matrix->followDisplaySelection();
    EXPECT_TRUE(litTags(*matrix).empty());
    matrix->followRemoteSelection(5, 1, false);
    EXPECT_EQ(litTags(*matrix), std::vector<std::int64_t>{1});

    matrix->followSelectedGroup(5);
    EXPECT_EQ(litTags(*matrix), std::vector<std::int64_t>{1});
    matrix->followRemoteSelection(6, 1, false);
    EXPECT_TRUE(litTags(*matrix).empty());
}

// For VNLMatrix, awakeFromLayout keeps a lit selection only when the matrix's tag is 0. The LCD
// button class keeps its selection even at tag 40.
TEST_F(CellMatrixTest, StandardSetUpKeepsTheSelectionOfGroupZeroOnly) {
    for (const std::int64_t tag : {0, 4}) {
        auto matrix = make("VNLMatrix", tag);
        matrix->selectCellWithTag(2);
        matrix->selectedCell()->setState(true);
        matrix->awakeFromLayout();
        EXPECT_EQ(litTags(*matrix).size(), tag == 0 ? 1u : 0u) << tag;
    }
    auto lcd = make("TesselKyLCDButtonMatrix", 40);
    lcd->selectCellWithTag(2);
    lcd->selectedCell()->setState(true);
    lcd->awakeFromLayout();
    EXPECT_EQ(litTags(*lcd), std::vector<std::int64_t>{2});
}

// The Dark finish switches a cell to the "_Slt.png" pictures only when both of its off and on
// variants exist in the catalog. Otherwise the cell keeps its original names. Silver gives the
// plain ".png" names.
TEST_F(CellMatrixTest, FinishSwitchesPicturesOnlyWhereBothExist) {
    auto matrix = make("TesselMatrix", 1, {1, 3});
    matrix->setCellImages(*matrix->cellWithTag(1), "no_such_off", "no_such_on");
    matrix->setCellImages(*matrix->cellWithTag(2), "rect_btn_off", "no_such_on");
    matrix->awakeFromLayout();
    matrix->applyFinish(HardwareFinish::Dark);
    EXPECT_EQ(matrix->cellWithTag(0)->imageName(), "rect_btn_off_Slt.png");
    EXPECT_EQ(matrix->cellWithTag(0)->alternateImageName(), "rect_btn_on_Slt.png");
    EXPECT_EQ(matrix->cellWithTag(1)->imageName(), "no_such_off");
    EXPECT_EQ(matrix->cellWithTag(2)->imageName(), "rect_btn_off");
    matrix->applyFinish(HardwareFinish::Silver);
    EXPECT_EQ(matrix->cellWithTag(0)->imageName(), "rect_btn_off.png");

    // The hideable class is hidden and disabled under Silver, and shown and enabled under Dark.
    auto hideable = make("TesselHideableMatrix", 48);
    hideable->applyFinish(HardwareFinish::Silver);
    EXPECT_TRUE(hideable->isHidden());
    EXPECT_FALSE(hideable->isEnabled());
    hideable->applyFinish(HardwareFinish::Dark);
    EXPECT_FALSE(hideable->isHidden());
    EXPECT_TRUE(hideable->isEnabled());
}

// In the white-text class titles are white, but a transparent cell's title is black. Setting a
// title again keeps the white colour.
TEST_F(CellMatrixTest, TitlesLineCountsAndDisplayTexts) {
    auto white = make("VNLMatrixWithWhiteText", 3, {1, 3});
    white->cellWithTag(2)->setTransparent(true);
    white->setTitleForCell("A", *white->cellWithTag(0));
    white->awakeFromLayout();
    EXPECT_EQ(white->cellWithTag(0)->titleColor(), QColor(Qt::white));
    EXPECT_EQ(white->cellWithTag(2)->titleColor(), QColor(Qt::black));
    white->setTitleForCell("B", *white->cellWithTag(0));
    EXPECT_EQ(white->cellWithTag(0)->title(), "B");
    EXPECT_EQ(white->cellWithTag(0)->titleColor(), QColor(Qt::white));

    // A line count of 2 keeps cells 0 and 1 enabled and disables the rest.
    auto lines = make("TesselVariableSizeMatrix", 0, {1, 4});
    lines->setLineCount(2);
    EXPECT_TRUE(lines->cellWithTag(1)->isEnabled());
    EXPECT_FALSE(lines->cellWithTag(2)->isEnabled());

    // The display class puts a space before the text. The white display class adds no space and
    // draws the text white.
    auto display = make("VNLDisplayMatrix", 6, {1, 2});
    display->setDisplayText("Pan", *display->cellWithTag(0));
    EXPECT_EQ(display->cellWithTag(0)->title(), " Pan");
    auto whiteDisplay = make("VNLWhiteTextDisplayMatrix", 6, {1, 2});
    whiteDisplay->setDisplayText("Pan", *whiteDisplay->cellWithTag(0));
    EXPECT_EQ(whiteDisplay->cellWithTag(0)->title(), "Pan");
    EXPECT_EQ(whiteDisplay->cellWithTag(0)->titleColor(), QColor(Qt::white));
}

TEST_F(CellMatrixTest, BanksAndLayers) {
    const ImageCatalog& images = fixture.resources.images();
    // Eight channels per bank, with banks counted from 0 and channels from 1: bank 3 titles the
    // cells 3 × 8 + 1 = 25 up to 32.
    BankTextMatrix numbers(images, {1, 8}, tagsUpTo(8));
    numbers.setBank(3);
    for (std::int64_t channel = 0; channel < 8; ++channel) {
        EXPECT_EQ(numbers.cellWithTag(channel)->title(), QString::number(25 + channel));
    }
    numbers.setTitleForCell("x", *numbers.cellWithTag(0));
    // A title set by hand survives setting the same bank again.
    numbers.setBank(3);
    EXPECT_EQ(numbers.cellWithTag(0)->title(), "x");

    // A bank-select matrix lights only the current bank's cell and makes it the selection.
    BankSelectMatrix banks(images, {1, 4}, tagsUpTo(4));
    banks.setBank(2);
    EXPECT_TRUE(banks.cellWithTag(2)->state());
    banks.setBank(1);
    EXPECT_FALSE(banks.cellWithTag(2)->state());
    EXPECT_TRUE(banks.cellWithTag(1)->state());
    EXPECT_EQ(banks.selectedTag(), 1);

    // Following a new layer turns the previous layer's cell off, so only the last followed layer
    // stays lit.
    LayerSelectMatrix layers(images, {1, 4}, tagsUpTo(4));
    layers.followLayer(3);
    layers.followLayer(1);
    EXPECT_FALSE(layers.cellWithTag(3)->state());
    EXPECT_TRUE(layers.cellWithTag(1)->state());
}

}  // namespace
}  // namespace vnl::surface
