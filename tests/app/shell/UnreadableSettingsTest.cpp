// A settings file that cannot be read: it is kept aside whole, the user is
// told where and how the application goes on, and what the user changes
// from then on is stored and read back at the next start. The same when the
// file is damaged while the application runs, and when it cannot even be
// moved. What the notice shows is kept as a reference picture.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselKeyset.h"
#include "app/model/VNLArchiveReader.h"
#include "app/shell/UnreadableSettingsNotice.h"
#include "platform/plist/Xml.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/app/surface/kit/ScreenReference.h"

namespace vnl::shell::test {
namespace {

namespace fs = std::filesystem;

class UnreadableSettingsTest : public ShellFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(driver.open()); }

    fs::path settingsFile() const {
        return folders.config() / (std::string(TesselController::kPreferencesDomain) + ".plist");
    }

    void writeSettings(const std::string& text) const {
        std::ofstream(settingsFile(), std::ios::binary | std::ios::trunc) << text;
    }

    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The damaged files kept beside the settings.
    std::vector<fs::path> keptCopies() const {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(folders.config())) {
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
                kept.push_back(entry.path());
            }
        }
        return kept;
    }

    // Settings of two keysets, as the application stores them.
    static std::string storedSettings() {
        app::TesselModelData model;
        model.addKeysetWithName(std::string("Editor"), plist::fourCCFromString("Edtr"));
        plist::Dict archive;
        model.writeTo(archive);
        plist::Dict all;
        all.set(common::VNL_Key_ModelData, std::move(archive));
        return plist::writeXml(plist::Value(std::move(all)));
    }

    bool storedReverseRB() const {
        const auto stored = defaults->value(common::VNL_Key_ModelData);
        if (!stored || !stored->dict()) {
            return false;
        }
        const app::TesselModelData model(
            app::VNLArchiveReader(*stored->dict(), common::VNL_Key_ModelData));
        return model.selectedTesselKeyset()->reverseRBButtons();
    }

    void restart() {
        window.reset();
        controller.reset();
        start();
    }
};

TEST_F(UnreadableSettingsTest, ACutFileIsKeptTheUserToldAndWhatFollowsIsStored) {
    const std::string whole = storedSettings();
    const std::string cut = whole.substr(0, whole.size() / 2);
    writeSettings(cut);
    start();

    EXPECT_EQ(controller->modelData()->numberOfKeysets(), 1);
    const std::vector<fs::path> kept = keptCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(contents(kept[0]), cut) << "the damaged file was not kept as it was";
    UnreadableSettingsNotice* notice = controller->unreadableSettingsNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->parentWidget(), controller->mainWindow());
    EXPECT_TRUE(notice->text().contains("could not read its settings file"));
    EXPECT_TRUE(notice->text().contains("fresh settings"));
    EXPECT_TRUE(notice->informativeText().contains(QString::fromStdString(kept[0].string())));

    // The fresh model is stored as any change is.
    EXPECT_FALSE(defaults->value(common::VNL_Key_ModelData));
    timers.advance(VNLController::kWriteThroughDelay);
    EXPECT_TRUE(defaults->value(common::VNL_Key_ModelData));
    controller->reverseRBButtons();
    timers.advance(VNLController::kWriteThroughDelay);
    EXPECT_TRUE(storedReverseRB());

    restart();
    EXPECT_TRUE(controller->tesselModel()->selectedTesselKeyset()->reverseRBButtons());
    EXPECT_EQ(controller->unreadableSettingsNotice(), nullptr);
    EXPECT_EQ(keptCopies(), kept);
}

// Damaged by another program meanwhile: what the application holds is whole
// and goes into a new file.
TEST_F(UnreadableSettingsTest, AFileDamagedWhileTheApplicationRunsIsKeptAndStoredAnew) {
    writeSettings(storedSettings());
    start();
    ASSERT_EQ(controller->modelData()->numberOfKeysets(), 2);
    const std::string damaged = "<plist version=\"1.0\"><dict><key>VNLModelData</key>";
    writeSettings(damaged);
    controller->reverseRBButtons();
    timers.advance(VNLController::kWriteThroughDelay);

    const std::vector<fs::path> kept = keptCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(contents(kept[0]), damaged);
    EXPECT_TRUE(storedReverseRB());
    EXPECT_EQ(defaults->value(common::VNL_Key_ModelData)
                  ->dict()
                  ->array(common::VNL_Key_Keysets)
                  ->size(),
              2u);
    UnreadableSettingsNotice* notice = controller->unreadableSettingsNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains("when it went to store your changes"));
    EXPECT_TRUE(notice->informativeText().contains(QString::fromStdString(kept[0].string())));
}

// Something that cannot be moved where the file should be (here a folder):
// the user is told, once, that changes cannot be stored, and nothing is
// written over it.
TEST_F(UnreadableSettingsTest, AFileThatCannotBeMovedIsNamedAndLeftAlone) {
    fs::create_directories(settingsFile() / "inside");
    start();
    UnreadableSettingsNotice* notice = controller->unreadableSettingsNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains("could not move the file out of the way"));
    EXPECT_TRUE(notice->informativeText().contains(QString::fromStdString(settingsFile())));
    EXPECT_TRUE(notice->informativeText().contains("cannot store what you change"));
    notice->close();
    ASSERT_TRUE(processUntil([&] { return controller->unreadableSettingsNotice() == nullptr; }));

    controller->reverseRBButtons();
    timers.advance(VNLController::kWriteThroughDelay);
    EXPECT_TRUE(fs::is_directory(settingsFile() / "inside"));
    EXPECT_TRUE(keptCopies().empty());
    EXPECT_EQ(controller->unreadableSettingsNotice(), nullptr) << "told again at every change";
}

TEST(UnreadableSettingsNotice, LooksLikeItsReference) {
    const std::string file = "/home/user/.config/com.varnel.TesselQV.plist";
    UnreadableSettingsNotice notice(UnreadableSettingsNotice::Found::AtStart, file,
                                    "/home/user/.config/com.varnel.TesselQV.damaged-"
                                    "2026-12-15-231500.plist",
                                    nullptr);
    notice.setAttribute(Qt::WA_DeleteOnClose, false);
    notice.show();
    QCoreApplication::processEvents();
    const std::string difference = surface::test::differenceFromReference(
        notice.grab().toImage(), "damaged-settings-message", surface::test::Tolerance::Text);
    EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
}  // namespace vnl::shell::test
