// The keyset summary: the tree's rows (with the stand-alone KDW rule), the
// control descriptions in their runs, the column widths, following the
// application's selection by rows, reloading on changes, and clicks that
// select in the application.

#include <QListView>
#include <QTest>

#include "app/model/VNL4WayControl.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLayer.h"
#include "app/shell/VNLNotifications.h"
#include "app/shell/summary/TesselKeysetSummaryController.h"
#include "app/surface/kit/ColumnBrowser.h"
#include "tests/app/shell/panels/PanelsFixture.h"

namespace vnl::shell::test {
namespace {

using Color = surface::VNLStringAttributes::Color;
using Style = surface::VNLStringAttributes::Style;

// Group rows within a layer, as the third column and the selected paths number them: 11 is the
// trackball group and 3 is the encoder group.
constexpr std::int64_t kTrackballs = 11;
constexpr std::int64_t kEncoders = 3;

class KeysetSummaryTest : public PanelsFixture {
  protected:
    void SetUp() override {
        start();
        // start() has already loaded one keyset at index 0, so these two land at indexes 1 and 2.
        // That gives column 0 its three rows, with "Edit|Cut" at row 1.
        model().addKeysetWithName(std::string("Edit|Cut"), plist::fourCCFromString("EdCt"));
        model().addKeysetWithName(std::string("Edit"), plist::fourCCFromString("Edit"));
        // The summary is built after both keysets are added, so its first load already sees all
        // three.
        summary = std::make_unique<TesselKeysetSummaryController>(*controller);
    }

    // Finds a control by the same four coordinates that a full summary path uses: keyset, layer,
    // group and control.
    app::VNLControl* control(std::int64_t keyset, std::int64_t layer, std::int64_t group,
                             std::int64_t index) const {
        return model().keysetAtIndex(keyset)->controlForLayer(layer, group, index);
    }

    // Returns the row count of a column, given the rows chosen in the columns before it. Column n
    // takes a path of n indexes, so column 0 takes an empty path.
    std::int64_t rows(std::size_t column, std::vector<std::int64_t> path) const {
        return summary->numberOfRowsInColumn(column, SummaryPath{std::move(path)});
    }

    // Selects in the application as a touch on the unit does.
    void selectOnUnit(std::int64_t keyset, std::int64_t layer, std::int64_t group,
                      std::int64_t index) {
        controller->setSelectedKeyset(keyset);
        controller->setSelectedLayer(layer);
        // The keyset and layer are set first, so the group and control chosen here are taken
        // within them.
        controller->selectionChangedInSummaryWindowToGroup(group, index);
    }

    std::unique_ptr<TesselKeysetSummaryController> summary;
};

// Each keyset has four layers. In column 3, group 16 of layer 0 normally lists 32 controls. With
// the standalone KDW flag, groups 16 to 18, 20, 21 and 23 shrink to 8 rows and group 22 to 6,
// while group 19 keeps 32 and the trackballs keep 3.
TEST_F(KeysetSummaryTest, RowsPerColumnWithTheStandaloneKDWRule) {
    const app::VNLLayer& layer = *model().keysetAtIndex(0)->layerAtIndex(0);
    EXPECT_EQ(rows(0, {}), 3);
    EXPECT_EQ(rows(1, {2}), 4);
    EXPECT_EQ(rows(2, {2, 3}), layer.numGroups());
    EXPECT_EQ(rows(3, {2, 3, kTrackballs}), 3);
    EXPECT_EQ(rows(3, {1, 0, 16}), 32);

    model().setStandaloneKDW(true);
    for (std::int64_t group : {16, 17, 18, 20, 21, 23}) {
        EXPECT_EQ(rows(3, {1, 0, group}), 8) << "group " << group;
    }
    EXPECT_EQ(rows(3, {1, 0, 19}), 32);
    EXPECT_EQ(rows(3, {1, 0, 22}), 6);
    EXPECT_EQ(rows(3, {1, 0, kTrackballs}), 3);
}

TEST_F(KeysetSummaryTest, TitlesOfTheFirstThreeColumns) {
    // A keyset's title starts with a line break. Its image is never null.
    EXPECT_EQ(summary->cellForPath({{1}}).title, "\nEdit|Cut");
    EXPECT_FALSE(summary->cellForPath({{1}}).image.isNull()) << "the generic application icon";
    // Layer titles count from 1, so row 2 shows "Layer 3".
    EXPECT_EQ(summary->cellForPath({{1, 2}}).title, "Layer 3");
    // Group cells carry a 32 by 32 picture and open a further column (not a leaf). Control cells
    // are the leaves.
    const SummaryCell group = summary->cellForPath({{1, 2, kTrackballs}});
    EXPECT_EQ(group.title, "Trackballs");
    EXPECT_EQ(group.image.size(), QSize(32, 32));
    EXPECT_FALSE(group.leaf);
    EXPECT_TRUE(summary->cellForPath({{1, 2, kTrackballs, 0}}).leaf);
    const std::vector<QString> titles = {"Keyset", "Layer", "Group", "Control"};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(summary->keysetBrowser().columnTitle(column), titles[column]);
    }
}

struct ExpectedRun {
    QString text;
    Color color;
    Style style;
};

// The run count is checked with ASSERT first, so the indexed loop never reads past the shorter
// list. On a mismatch the whole plain text is printed.
void expectRuns(const AttributedText& text, const std::vector<ExpectedRun>& expected) {
    ASSERT_EQ(text.runs().size(), expected.size()) << text.plainText().toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(text.runs()[i].text, expected[i].text) << "run " << i;
        EXPECT_EQ(text.runs()[i].color, expected[i].color) << "run " << i;
        EXPECT_EQ(text.runs()[i].style, expected[i].style) << "run " << i;
    }
}

// A trackball with ring colour 2, a user name and no action is described in five runs, all blue.
// The user name is bold between " (" and "): ", and "No Action Assigned" is oblique.
TEST_F(KeysetSummaryTest, ControlDescriptionsInRuns) {
    auto& ball = dynamic_cast<app::VNL4WayControl&>(*control(1, 1, kTrackballs, 1));
    ball.setOnColor(2);
    ball.setUserName(std::string("Zoom <in>"));
    ball.setAction(std::unique_ptr<app::VNLAction>());
    expectRuns(summary->getAttributedControlDescriptorForPath({{1, 1, kTrackballs, 1}}),
               {{"Trackball 2", Color::Blue, Style::Plain},
                {" (", Color::Blue, Style::Plain},
                {"Zoom <in>", Color::Blue, Style::Bold},
                {"): ", Color::Blue, Style::Plain},
                {"No Action Assigned", Color::Blue, Style::Oblique}});
    // The cell's rich text escapes the user name's angle brackets as HTML entities.
    EXPECT_TRUE(
        summary->cellForPath({{1, 1, kTrackballs, 1}}).richText.contains("Zoom &lt;in&gt;"));

    // Ring colour 3 gives red, 1 gives green, and 0 gives black. 4 also falls back to black.
    for (auto [colour, expected] :
         {std::pair{3, Color::Red}, {1, Color::Green}, {0, Color::Black}, {4, Color::Black}}) {
        ball.setOnColor(colour);
        EXPECT_EQ(summary->getAttributedControlDescriptorForPath({{1, 1, kTrackballs, 1}})
                      .runs()
                      .front()
                      .color,
                  expected)
            << "ring colour " << colour;
    }

    // An encoder without a user name is described as its name, then ": ", then the oblique action
    // text, all in black. It has no parenthesised part.
    app::VNLControl& encoder = *control(1, 1, kEncoders, 0);
    const auto described = summary->getAttributedControlDescriptorForPath({{1, 1, kEncoders, 0}});
    ASSERT_GE(described.runs().size(), 3u);
    EXPECT_EQ(described.runs()[0].text, QString::fromStdString(encoder.name()));
    EXPECT_EQ(described.runs()[1].text, ": ");
    EXPECT_EQ(described.runs()[2].style, Style::Oblique);
    for (const auto& run : described.runs()) {
        EXPECT_EQ(run.color, Color::Black);
    }
}

// At 800 pixels wide, the first three columns are fixed at 200, 126 and 150. The last column takes
// 800 minus 482, which is 318, since that is wider than the widest description.
TEST_F(KeysetSummaryTest, LastColumnTakesTheRestOrTheWidestDescription) {
    summary->show();
    selectOnUnit(1, 0, kTrackballs, 0);
    summary->resize(800, 400);
    const double description = summary->calcControlDescColumnWidth();
    ASSERT_GT(description, 24);
    ASSERT_LT(description, 800 - 482);
    EXPECT_EQ(summary->keysetBrowser().columnWidth(0), 200);
    EXPECT_EQ(summary->keysetBrowser().columnWidth(1), 126);
    EXPECT_EQ(summary->keysetBrowser().columnWidth(2), 150);
    EXPECT_EQ(summary->keysetBrowser().columnWidth(3), 800 - 482);

    // At 520 the remainder would be only 38, so the last column takes the width of the widest
    // description instead.
    summary->resize(520, 400);
    EXPECT_EQ(summary->keysetBrowser().columnWidth(3), static_cast<int>(description));

    controller->setSelectedLayer(1);
    selectOnUnit(1, 1, kEncoders, 0);
    // Processing events lets the new selection reach the summary before the description width is
    // measured again.
    QCoreApplication::processEvents();
    EXPECT_NE(summary->calcControlDescColumnWidth(), description) << "the encoders' texts differ";
}

// The browser's selected path holds row indexes, keyset 1, layer 2, group 11 and control 1,
// whatever the titles in those rows read.
TEST_F(KeysetSummaryTest, FollowsTheSelectionByRowsWhateverTheNames) {
    selectOnUnit(1, 2, kTrackballs, 1);
    EXPECT_EQ(summary->keysetBrowser().selectedPath(), (std::vector<int>{1, 2, 11, 1}));
    selectOnUnit(2, 0, kEncoders, 4);
    EXPECT_EQ(summary->keysetBrowser().selectedPath(), (std::vector<int>{2, 0, 3, 4}));
}

TEST_F(KeysetSummaryTest, EachColumnReloadsOncePerChange) {
    selectOnUnit(1, 1, kTrackballs, 1);
    const int before = summary->columnReloads();
    // A single property change reloads each of the four columns exactly once (before + 4). The
    // selected path and the validity of every column are unchanged afterwards.
    notifications.post(notification::VNLControlPropertyChange{}, controller.get());
    EXPECT_EQ(summary->columnReloads(), before + 4);
    EXPECT_EQ(summary->keysetBrowser().selectedPath(), (std::vector<int>{1, 1, 11, 1}));
    for (int column = 0; column < 4; ++column) {
        EXPECT_TRUE(summary->isColumnValid(column)) << "column " << column;
    }

    control(1, 1, kTrackballs, 1)->setUserName(std::string("Pan"));
    // A user name change reloads the four columns again. The selected row in column 3 then shows
    // the new name in parentheses.
    notifications.post(notification::VNLShowUserNameChange{}, controller.get());
    EXPECT_EQ(summary->columnReloads(), before + 8);
    const QModelIndex shown =
        summary->keysetBrowser().columnView(3)->selectionModel()->currentIndex();
    EXPECT_TRUE(shown.data().toString().contains("(Pan)"));

    model().addKeysetWithName(std::string("New"), plist::fourCCFromString("NeWw"));
    // After a keyset is added to the model, the count-change notification makes column 0 list four
    // keysets.
    notifications.post(notification::VNLKeysetCountChange{}, controller.get());
    EXPECT_EQ(summary->keysetBrowser().columnView(0)->model()->rowCount({}), 4);
}

TEST_F(KeysetSummaryTest, ClicksSelectInTheApplication) {
    summary->show();
    selectOnUnit(0, 0, 0, 0);
    // Clicks the centre of the row's visual rectangle in the real list view, then processes events
    // so the click reaches the controller. A failed ASSERT returns from this lambda only, not from
    // the test.
    auto click = [&](int column, int row) {
        QListView* view = summary->keysetBrowser().columnView(column);
        const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
        ASSERT_TRUE(index.isValid()) << "column " << column << " row " << row;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QCoreApplication::processEvents();
    };
    click(0, 2);
    EXPECT_EQ(controller->selectedKeyset(), 2);
    click(1, 3);
    EXPECT_EQ(controller->selectedLayer(), 3);
    // The group click alone is not checked. The control click that follows sets the controller's
    // group and control together.
    click(2, kTrackballs);
    click(3, 2);
    EXPECT_EQ(controller->modelDataGroupIndex(), kTrackballs);
    EXPECT_EQ(controller->modelDataControlIndex(), 2);
    EXPECT_EQ(summary->keysetBrowser().selectedPath(), (std::vector<int>{2, 3, 11, 2}));
}

TEST_F(KeysetSummaryTest, Screenshot) {
    auto& ball = dynamic_cast<app::VNL4WayControl&>(*control(1, 1, kTrackballs, 1));
    ball.setOnColor(2);
    ball.setUserName(std::string("Zoom"));
    ball.setAction(std::unique_ptr<app::VNLAction>());
    summary->resize(800, 420);
    summary->show();
    selectOnUnit(1, 1, kTrackballs, 1);
    // Columns are fitted to the width after the selection is set, so the picture shows the final
    // widths.
    summary->adjustColumnsToWindowWidth();
    QCoreApplication::processEvents();
    const std::string difference = surface::test::differenceFromReference(
        summary->grab().toImage(), "keyset-summary", surface::test::Tolerance::Text);
    EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
}  // namespace vnl::shell::test
