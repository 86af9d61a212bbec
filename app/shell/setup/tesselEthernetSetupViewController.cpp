/*
 * Extends the Ethernet setup page with the unit's finish, picked by two radio buttons, and four
 * stand-alone unit check boxes. Its enabling rules let only one box be checked through the page.
 * The finish and the flags are stored in the model dictionary after the base has written the
 * address. They are also pushed into the running default model when it is a TesselModelData.
 */
#include "app/shell/setup/tesselEthernetSetupViewController.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselModelData.h"
#include "app/surface/kit/QtOwnership.h"
#include "platform/log/Log.h"
#include "platform/prefs/Domain.h"

namespace vnl::shell {

namespace {

using surface::adoptChild;

constexpr char kHardwareStyleKey[] = "VNLHardwareStyle";
// The help pages, numbered as their resources.
constexpr int kWelcomePage = 0;
constexpr int kNetworkPage = 1;
constexpr int kUnitsPage = 2;

// A missing flag, or one that does not read as a boolean, counts as off.
bool storedFlag(const plist::Dict& model, const char* key) {
    const plist::Value* value = model.find(key);
    return value && value->boolean().value_or(false);
}

plist::Value flagValue(bool on) {
    // Flags are written as the integers 1 and 0.
    return plist::Value(std::int64_t{on ? 1 : 0});
}

}  // namespace

tesselEthernetSetupViewController::tesselEthernetSetupViewController(std::string controllerName,
                                                                     prefs::Domain& defaults,
                                                                     QWidget* parent)
    : VNLEthernetSetupViewController(std::move(controllerName), defaults, parent) {
    // Added in the constructor so the topics sit before the stretch that awakeFromNib appends.
    addHelpTopic("Welcome", kWelcomePage);
    addHelpTopic("Network", kNetworkPage);
    addHelpTopic("Finish and units", kUnitsPage);
    QGridLayout* area = settingsArea();
    int row = nextSettingsRow();
    themeRadioGroup_ = adoptChild(this, std::make_unique<QButtonGroup>());
    auto* finishBox = adoptChild(this, std::make_unique<QWidget>());
    auto* finishColumn = adoptChild(finishBox, std::make_unique<QVBoxLayout>());
    finishBox->setLayout(finishColumn);
    finishColumn->setContentsMargins(0, 0, 0, 0);
    for (const auto& [title, tag] :
         {std::pair{"Dark", kDarkFinishTag}, {"Silver", kSilverFinishTag}}) {
        auto* radio = adoptChild(finishBox, std::make_unique<QRadioButton>(title));
        themeRadioGroup_->addButton(radio, tag);
        finishColumn->addWidget(radio);
    }
    area->addWidget(adoptChild(this, std::make_unique<QLabel>("Finish:")), row, 0, Qt::AlignTop);
    area->addWidget(finishBox, row++, 1);

    area->addWidget(adoptChild(this, std::make_unique<QLabel>("Used stand-alone:")), row, 0,
                    Qt::AlignTop);
    // Each box takes the next row, advancing row, and its click calls the given handler through
    // the member pointer.
    const auto box = [&](const char* title, void (tesselEthernetSetupViewController::*action)()) {
        auto* check = adoptChild(this, std::make_unique<QCheckBox>(title));
        connect(check, &QCheckBox::clicked, this, [this, action] { (this->*action)(); });
        area->addWidget(check, row++, 1);
        return check;
    };
    kdsaCheck_ =
        box("KD expander", &tesselEthernetSetupViewController::handleStandaloneKDSACheckBox);
    kdwsaCheck_ =
        box("KDW expander", &tesselEthernetSetupViewController::handleStandaloneKDWCheckBox);
    kdw2Check_ = box("KDW2 expander", &tesselEthernetSetupViewController::handleKDW2CheckBox);
    tKysaCheck_ =
        box("24-channel unit", &tesselEthernetSetupViewController::handleStandaloneKyCheckBox);
}

void tesselEthernetSetupViewController::readSetupPrefs() {
    VNLEthernetSetupViewController::readSetupPrefs();
    const auto model = defaults().value(common::VNL_Key_ModelData);
    // Without a stored model dictionary every box starts unchecked and theme_ is 0.
    if (!model || !model->dict()) {
        theme_ = 0;
        kdsa_ = kdwsa_ = kdw2_ = tKysa_ = false;
        return;
    }
    const plist::Dict& stored = *model->dict();
    kdsa_ = storedFlag(stored, common::VNL_Key_StandaloneKD);
    kdwsa_ = storedFlag(stored, common::VNL_Key_StandaloneKDW);
    kdw2_ = storedFlag(stored, common::VNL_Key_StandaloneKDW2);
    tKysa_ = storedFlag(stored, common::VNL_Key_StandaloneKy);
    const plist::Value* style = stored.find(kHardwareStyleKey);
    theme_ = style ? static_cast<std::uint64_t>(style->int64().value_or(0)) : 0;
}

void tesselEthernetSetupViewController::populate() {
    VNLEthernetSetupViewController::populate();
    kdsaCheck_->setChecked(kdsa_);
    kdwsaCheck_->setChecked(kdwsa_);
    kdw2Check_->setChecked(kdw2_);
    tKysaCheck_->setChecked(tKysa_);
    // Enabling follows the stored flags; when more than one flag is on, every box ends up
    // disabled.
    handleStandaloneCheckBoxEnablingForKD(kdsa_, kdwsa_, kdw2_, tKysa_);
    // A stored style that is neither finish selects neither radio button;
    // collecting then stores the dark finish, which is what such a style shows.
    if (QAbstractButton* radio = themeRadioGroup_->button(static_cast<int>(theme_))) {
        radio->setChecked(true);
    }
}

bool tesselEthernetSetupViewController::validate() {
    // Only the address and port are checked; the finish and the boxes accept any state.
    return VNLEthernetSetupViewController::validate();
}

void tesselEthernetSetupViewController::collectSetupPrefs() {
    VNLEthernetSetupViewController::collectSetupPrefs();
    const int checked = themeRadioGroup_->checkedId();
    // Only the silver button gives silver; when no button is checked the finish is dark.
    theme_ = checked == kSilverFinishTag ? kSilverFinishTag : kDarkFinishTag;
    // tKysa_ is not read from its box here; it keeps the stored value or the one its click handler
    // set.
    kdsa_ = kdsaCheck_->isChecked();
    kdwsa_ = kdwsaCheck_->isChecked();
    kdw2_ = kdw2Check_->isChecked();
}

void tesselEthernetSetupViewController::writeSetupPrefs() {
    // When the base's write succeeds, storedModelWith below reads a model that already holds the
    // new address, so writing it again keeps that address.
    VNLEthernetSetupViewController::writeSetupPrefs();
    plist::Dict values;
    values.set(common::VNL_Key_StandaloneKD, flagValue(kdsa_));
    values.set(common::VNL_Key_StandaloneKDW, flagValue(kdwsa_));
    values.set(common::VNL_Key_StandaloneKDW2, flagValue(kdw2_));
    values.set(common::VNL_Key_StandaloneKy, flagValue(tKysa_));
    values.set(kHardwareStyleKey, plist::Value(static_cast<std::int64_t>(theme_)));
    if (auto model = storedModelWith(values)) {
        values.set(common::VNL_Key_ModelData, std::move(*model));
    }
    if (!defaults().setValues(values)) {
        log::error("the finish and the stand-alone units were not stored");
    }
    // Only a TesselModelData default model is updated; with any other model only the stored values
    // change.
    if (auto* model = dynamic_cast<app::TesselModelData*>(app::VNLModelData::defaultModelData())) {
        model->setHardwareStyle(static_cast<std::int64_t>(theme_));
        model->setStandaloneKD(kdsa_);
        model->setStandaloneKDW(kdwsa_);
        model->setStandaloneKy(tKysa_);
        model->setStandaloneKDW2(kdw2_);
    }
}

void tesselEthernetSetupViewController::handleStandaloneCheckBoxEnablingForKD(bool kd, bool kdw,
                                                                              bool kdw2, bool ky) {
    // A box stays enabled only while none of the other three is checked, so a checked box can
    // still be cleared. With the KD expander checked, the other three are disabled.
    kdsaCheck_->setEnabled(!kdw && !kdw2 && !ky);
    kdwsaCheck_->setEnabled(!kd && !kdw2 && !ky);
    kdw2Check_->setEnabled(!kd && !kdw && !ky);
    tKysaCheck_->setEnabled(!kd && !kdw && !kdw2);
}

void tesselEthernetSetupViewController::enableBoxesFromTheirStates() {
    // Reads the widgets rather than the members, which collectSetupPrefs fills only later.
    handleStandaloneCheckBoxEnablingForKD(kdsaCheck_->isChecked(), kdwsaCheck_->isChecked(),
                                          kdw2Check_->isChecked(), tKysaCheck_->isChecked());
}

void tesselEthernetSetupViewController::handleStandaloneKDSACheckBox() {
    enableBoxesFromTheirStates();
}

void tesselEthernetSetupViewController::handleStandaloneKDWCheckBox() {
    enableBoxesFromTheirStates();
}

void tesselEthernetSetupViewController::handleKDW2CheckBox() {
    enableBoxesFromTheirStates();
}

void tesselEthernetSetupViewController::handleStandaloneKyCheckBox() {
    // Unlike the other handlers, this one also copies three boxes into the members, while KDW2 is
    // read straight from its widget.
    kdsa_ = kdsaCheck_->isChecked();
    kdwsa_ = kdwsaCheck_->isChecked();
    tKysa_ = tKysaCheck_->isChecked();
    handleStandaloneCheckBoxEnablingForKD(kdsa_, kdwsa_, kdw2Check_->isChecked(), tKysa_);
}

}  // namespace vnl::shell
