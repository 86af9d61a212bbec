// The first-run setup page: where it reads the stored settings from, the
// checks of the address and the port, what "Apply" stores (preferences,
// stored model, model in memory), the one-unit-at-a-time boxes and the help.

#include <QTextBrowser>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/shell/setup/SetupPageFactory.h"
#include "app/shell/setup/tesselEthernetSetupViewController.h"
#include "tests/app/shell/panels/PanelsFixture.h"

namespace vnl::shell::test {
namespace {

class SetupPageTest : public PanelsFixture {
  protected:
    // makeSetupViewController returns the page through a base-class pointer. It is downcast, and
    // the base unique_ptr gives up ownership before the page is rewrapped as the derived type, so
    // only one unique_ptr ever owns it.
    std::unique_ptr<tesselEthernetSetupViewController> makePage() {
        auto page = makeSetupViewController("tesselEthernet", *defaults);
        auto* product = dynamic_cast<tesselEthernetSetupViewController*>(page.get());
        EXPECT_NE(product, nullptr);
        page.release();
        return std::unique_ptr<tesselEthernetSetupViewController>(product);
    }

    // Stores a whole model dictionary under the model-data key. An ASSERT failing inside this void
    // helper stops only the helper.
    void storeModel(plist::Dict model) {
        ASSERT_TRUE(defaults->setValue(common::VNL_Key_ModelData, plist::Value(std::move(model))));
    }

    // Writes the four address fields and the port field as raw text, so validate() sees exactly
    // what a user would type.
    void enter(tesselEthernetSetupViewController& page, const std::array<const char*, 4>& address,
               const char* port) {
        for (std::size_t i = 0; i < 4; ++i) {
            page.ipFields()[i]->setText(address[i]);
        }
        page.portField()->setText(port);
    }

    // Returns the stored model, or an empty dictionary when nothing is stored or the stored value
    // is not a dictionary.
    plist::Dict storedModel() const {
        const auto model = defaults->value(common::VNL_Key_ModelData);
        return model && model->dict() ? *model->dict() : plist::Dict();
    }
};

TEST_F(SetupPageTest, NoPageForAnotherProduct) {
    // Only the "tesselEthernet" product has a setup page. Any other name gives null.
    EXPECT_EQ(makeSetupViewController("otherProduct", *defaults), nullptr);
}

TEST_F(SetupPageTest, StartsFromDefaultsWithoutStoredSettings) {
    auto page = makePage();
    EXPECT_EQ(page->ip(), "127.0.0.1") << "a new user is offered the documented default";
    EXPECT_EQ(page->port(), 23u);
    EXPECT_EQ(page->ipFields()[3]->text(), "1");
    EXPECT_TRUE(page->validate()) << page->messageLabel()->text().toStdString();
    EXPECT_EQ(page->portField()->text(), "23");
    EXPECT_EQ(page->themeRadioGroup()->checkedId(), 0);
    for (QCheckBox* box :
         {page->kdsaCheck(), page->kdwsaCheck(), page->kdw2Check(), page->tKysaCheck()}) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(box->isEnabled());
    }
}

// A top-level address in the preferences counts only together with a top-level port. Here there is
// no such port, so both the address and the port come from the stored model. The model's
// StandaloneKDW checks its box and disables the others, and VNLHardwareStyle 1 selects theme 1.
TEST_F(SetupPageTest, ReadsTopLevelAddressOnlyWithItsPort) {
    plist::Dict model;
    model.set(common::VNL_Key_IPAddress, plist::Value("127.0.0.7"));
    model.set(common::VNL_Key_EthernetPort, plist::Value(std::int64_t{5004}));
    model.set(common::VNL_Key_StandaloneKDW, plist::Value(std::int64_t{1}));
    model.set("VNLHardwareStyle", plist::Value(std::int64_t{1}));
    storeModel(model);
    ASSERT_TRUE(defaults->setValue(common::VNL_Key_IPAddress, plist::Value("127.0.1.9")));
    auto fromModel = makePage();
    EXPECT_EQ(fromModel->ip(), "127.0.0.7") << "no top-level port: both come from the model";
    EXPECT_EQ(fromModel->port(), 5004u);
    EXPECT_TRUE(fromModel->kdwsaCheck()->isChecked());
    EXPECT_FALSE(fromModel->kdsaCheck()->isEnabled());
    EXPECT_EQ(fromModel->themeRadioGroup()->checkedId(), 1);

    ASSERT_TRUE(defaults->setValue(common::VNL_Key_EthernetPort, plist::Value(std::int64_t{23})));
    auto topLevel = makePage();
    EXPECT_EQ(topLevel->ip(), "127.0.1.9");
    EXPECT_EQ(topLevel->ipFields()[2]->text(), "1");
    EXPECT_EQ(topLevel->port(), 23u);
}

TEST_F(SetupPageTest, RefusesAddressesThatNameNoUnitAndPortsOutOfRangeWithAMessage) {
    struct Case {
        std::array<const char*, 4> address;
        const char* port;
        bool valid;
        const char* message;
    };
    // An empty message matches any label text, so the valid rows check only the result. An address
    // is refused when it starts with 0, is multicast (224 and up), reserved (240 and up) or the
    // broadcast address, or has a field that is not an integer from 0 to 255. A port must be an
    // integer from 1 to 65535, without spaces.
    const Case cases[] = {
        {{"127", "0", "0", "1"}, "23", true, ""},
        {{"10", "255", "255", "255"}, "65535", true, ""},
        {{"223", "0", "0", "1"}, "1", true, ""},
        {{"0", "0", "0", "0"}, "23", false, "0.0.0.0 names no machine"},
        {{"0", "1", "2", "3"}, "23", false, "names no machine"},
        {{"224", "0", "0", "1"}, "23", false, "is a multicast address"},
        {{"255", "255", "255", "255"}, "23", false, "is the broadcast address"},
        {{"240", "0", "0", "1"}, "23", false, "is a reserved address"},
        {{"256", "0", "0", "1"}, "23", false, "from 0 to 255"},
        {{"127", "-1", "0", "1"}, "23", false, "from 0 to 255"},
        {{"127", "0", "x", "1"}, "23", false, "from 0 to 255"},
        {{"127", "0", "0", ""}, "23", false, "from 0 to 255"},
        {{"127", "0", "0", "1"}, "0", false, "from 1 to 65535"},
        {{"127", "0", "0", "1"}, "65536", false, "from 1 to 65535"},
        {{"127", "0", "0", "1"}, "2 3", false, "from 1 to 65535"},
    };
    auto page = makePage();
    for (const Case& c : cases) {
        enter(*page, c.address, c.port);
        // The label is cleared before each check, so the message read belongs to this case alone.
        page->messageLabel()->clear();
        EXPECT_EQ(page->validate(), c.valid)
            << c.address[0] << "." << c.address[1] << " " << c.port;
        EXPECT_TRUE(page->messageLabel()->text().contains(c.message))
            << page->messageLabel()->text().toStdString();
    }
}

// The model is stored before start(), so the controller loads a model that holds VNLKeysets.
TEST_F(SetupPageTest, ApplyStoresEverywhereAndTheModelGetsFinishAndUnits) {
    plist::Dict stored;
    stored.set("VNLKeysets", plist::Value(plist::Array{}));
    storeModel(stored);
    start();
    auto page = makePage();
    // The leading zeros in "007" are dropped when stored, which gives 127.0.7.200.
    enter(*page, {"127", "0", "007", "200"}, "4000");
    page->themeRadioGroup()->button(1)->click();
    page->tKysaCheck()->click();
    ASSERT_TRUE(page->finishSetup());

    EXPECT_EQ(*defaults->value(common::VNL_Key_IPAddress)->string(), "127.0.7.200");
    EXPECT_EQ(defaults->value(common::VNL_Key_EthernetPort)->int64(), 4000);
    EXPECT_EQ(defaults->value(common::VNL_Key_StandaloneKy)->int64(), 1);
    EXPECT_EQ(defaults->value(common::VNL_Key_StandaloneKD)->int64(), 0);
    EXPECT_EQ(defaults->value("VNLHardwareStyle")->int64(), 1);
    // Apply writes the address, the port, the standalone flags and the hardware style both as
    // top-level preferences and into the stored model, with equal values. Other keys of the stored
    // model are kept.
    const plist::Dict written = storedModel();
    for (const char* key :
         {common::VNL_Key_IPAddress, common::VNL_Key_EthernetPort, common::VNL_Key_StandaloneKD,
          common::VNL_Key_StandaloneKDW, common::VNL_Key_StandaloneKDW2,
          common::VNL_Key_StandaloneKy, "VNLHardwareStyle"}) {
        ASSERT_NE(written.find(key), nullptr) << key;
        EXPECT_EQ(*written.find(key), *defaults->value(key)) << key;
    }
    EXPECT_NE(written.find("VNLKeysets"), nullptr) << "the rest of the stored model stays";

    // The model in memory takes the style and the standalone flags at once, but not the new
    // address.
    EXPECT_EQ(model().hardwareStyle(), 1);
    EXPECT_TRUE(model().standaloneKy());
    EXPECT_FALSE(model().standaloneKDW());
    EXPECT_NE(model().ipAddress(), std::optional<std::string>("127.0.7.200"));
}

// When validation fails, finishSetup returns false and writes neither the address nor the style.
TEST_F(SetupPageTest, InvalidEntriesWriteNothing) {
    auto page = makePage();
    enter(*page, {"300", "0", "0", "1"}, "23");
    EXPECT_FALSE(page->finishSetup());
    EXPECT_FALSE(defaults->value(common::VNL_Key_IPAddress).has_value());
    EXPECT_FALSE(defaults->value("VNLHardwareStyle").has_value());
}

// Checking any one box disables the other three, and unchecking it enables all four again.
TEST_F(SetupPageTest, OneStandaloneUnitAtATime) {
    auto page = makePage();
    std::array boxes = {page->kdsaCheck(), page->kdwsaCheck(), page->kdw2Check(),
                        page->tKysaCheck()};
    for (QCheckBox* chosen : boxes) {
        chosen->click();
        for (QCheckBox* box : boxes) {
            EXPECT_EQ(box->isEnabled(), box == chosen) << box->text().toStdString();
        }
        chosen->click();
        for (QCheckBox* box : boxes) {
            EXPECT_TRUE(box->isEnabled()) << box->text().toStdString();
        }
    }
    page->tKysaCheck()->click();
    // tKysa() reflects its box's state right after the click.
    EXPECT_TRUE(page->tKysa()) << "the 24-channel box follows its flag at once";
}

// The help starts on page 0, the welcome text. The second topic button shows page 1, which
// mentions the port limit 65535.
TEST_F(SetupPageTest, HelpTopicsShowTheirPages) {
    auto page = makePage();
    EXPECT_EQ(page->currentHelpPage(), 0u);
    EXPECT_TRUE(page->helpDisplay()->toPlainText().contains("Welcome"));
    page->helpIndex()->button(1)->click();
    EXPECT_EQ(page->currentHelpPage(), 1u);
    EXPECT_TRUE(page->helpDisplay()->toPlainText().contains("65535"));
}

TEST_F(SetupPageTest, Screenshot) {
    auto page = makePage();
    enter(*page, {"127", "0", "0", "1"}, "23");
    page->kdwsaCheck()->click();
    page->resize(760, 360);
    page->show();
    QCoreApplication::processEvents();
    const std::string difference = surface::test::differenceFromReference(
        page->grab().toImage(), "setup-page", surface::test::Tolerance::Text);
    EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
}  // namespace vnl::shell::test
