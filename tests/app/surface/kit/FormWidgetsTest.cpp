// Widgets of the form windows: sheets and their end codes, the tab widget
// whose tabs carry identifiers and a veto, and the column browser.

#include <QListView>
#include <QStandardItemModel>

#include "app/surface/kit/ColumnBrowser.h"
#include "app/surface/kit/Sheet.h"
#include "app/surface/kit/TaggedTabWidget.h"
#include "tests/app/surface/kit/QtTestEnvironment.h"

namespace vnl::surface {
namespace {

TEST(SheetTest, EndCodeReachesTheCompletionOnce) {
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    // Each end code gets a fresh sheet and a fresh record of completions.
    for (const int code : {Sheet::kConfirmed, Sheet::kCancelled}) {
        Sheet sheet(&window);
        sheet.resize(200, 100);
        std::vector<int> ended;
        sheet.begin([&](int result) { ended.push_back(result); });
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
        EXPECT_TRUE(sheet.isVisible());
        sheet.end(code);
        // The record holds exactly one entry, so the completion ran once and received the code
        // passed to end.
        EXPECT_EQ(ended, std::vector<int>{code});
        EXPECT_FALSE(sheet.isVisible());
    }
    // The sheet is centred horizontally and sits at the top edge: x = 100 + (600 − 200) / 2 = 300,
    // y = 100.
    EXPECT_EQ(Sheet::positionOn(QRect(100, 100, 600, 400), QSize(200, 100)), QPoint(300, 100));
}

TEST(TaggedTabWidgetTest, TabsAreFoundByIdentifier) {
    TaggedTabWidget tabs;
    for (const char* id : {"KEYS", "MIDI", "EMUL"}) {
        tabs.addTaggedTab(new QWidget, id, id);  // the tab widget owns its pages
    }
    tabs.selectTabWithIdentifier("EMUL");
    EXPECT_EQ(tabs.currentIdentifier(), "EMUL");
    // After EMUL was current, an unknown identifier leaves index 0 current.
    tabs.selectTabWithIdentifier("NONE");
    EXPECT_EQ(tabs.currentIndex(), 0);
}

// keyset → layer → group → control, with two keysets sharing a name.
std::unique_ptr<QStandardItemModel> treeModel() {
    auto model = std::make_unique<QStandardItemModel>();
    // The two keysets have the same title, so only row numbers can tell them apart.
    for (const char* keyset : {"Edit | Cut", "Edit | Cut"}) {
        auto* k = new QStandardItem(keyset);  // the model owns its items
        // Each keyset has four layers, each holding one group with two trackballs, which makes the
        // tree four levels deep.
        for (int layer = 1; layer <= 4; ++layer) {
            auto* l = new QStandardItem(QStringLiteral("Layer %1").arg(layer));
            auto* g = new QStandardItem("Trackballs");
            g->appendRow(new QStandardItem("Trackball 1"));
            g->appendRow(new QStandardItem("Trackball 2"));
            l->appendRow(g);
            k->appendRow(l);
        }
        model->appendRow(k);
    }
    return model;
}

TEST(ColumnBrowserTest, FollowsThePathByRowNumbers) {
    auto model = treeModel();
    ColumnBrowser browser(4);
    browser.setModel(model.get());
    browser.setColumnTitle(0, "Keyset");
    const int widths[] = {200, 126, 150, 318};
    for (int column = 0; column < 4; ++column) {
        browser.setColumnWidth(column, widths[column]);
    }
    browser.setRowHeight(36);
    browser.resize(800, 400);
    browser.show();

    int changes = 0;
    browser.setSelectionChanged([&] { ++changes; });
    // Path {1, 1, 0, 1} means the second keyset, then Layer 2, then Trackballs, then Trackball 2.
    browser.selectPath({1, 1, 0, 1});
    EXPECT_EQ(browser.selectedPath(), (std::vector<int>{1, 1, 0, 1}));
    EXPECT_GT(changes, 0);
    // The last column is rooted at the chosen group, so it lists that group's two controls.
    EXPECT_EQ(browser.columnView(3)->model()->rowCount(browser.columnView(3)->rootIndex()), 2);
    EXPECT_EQ(browser.columnView(1)->rootIndex(), model->index(1, 0));
    EXPECT_EQ(browser.columnTitle(0), "Keyset");
    EXPECT_EQ(browser.columnWidth(3), 318);
    // The row height set on the browser reaches the rows of the first column.
    EXPECT_EQ(browser.columnView(0)->visualRect(model->index(0, 0)).height(), 36);

    // A shorter path clears the columns after it.
    browser.selectPath({0, 2});
    EXPECT_EQ(browser.selectedPath(), (std::vector<int>{0, 2}));
    // With a two-step path, the fourth column has no root.
    EXPECT_FALSE(browser.columnView(3)->rootIndex().isValid());
}

}  // namespace
}  // namespace vnl::surface
