#pragma once
// The product's setup page: besides the unit's address and port, the finish
// of the on-screen hardware and which expansion unit, if any, is used
// stand-alone (one at most: a box is enabled only while the other three are
// off). Besides the preference domain, the finish and the stand-alone choices
// go to the model in memory.

#include <QButtonGroup>
#include <QCheckBox>

#include "app/shell/setup/VNLEthernetSetupViewController.h"

namespace vnl::shell {

class tesselEthernetSetupViewController : public VNLEthernetSetupViewController {
  public:
    static constexpr int kDarkFinishTag = 0;
    static constexpr int kSilverFinishTag = 1;

    tesselEthernetSetupViewController(std::string controllerName, prefs::Domain& defaults,
                                      QWidget* parent = nullptr);

    void readSetupPrefs() override;
    void populate() override;
    bool validate() override;
    void collectSetupPrefs() override;
    void writeSetupPrefs() override;

    void handleStandaloneKDSACheckBox();
    void handleStandaloneKDWCheckBox();
    void handleKDW2CheckBox();
    void handleStandaloneKyCheckBox();
    void handleStandaloneCheckBoxEnablingForKD(bool kd, bool kdw, bool kdw2, bool ky);

    QButtonGroup* themeRadioGroup() const { return themeRadioGroup_; }
    QCheckBox* kdsaCheck() const { return kdsaCheck_; }
    QCheckBox* kdwsaCheck() const { return kdwsaCheck_; }
    QCheckBox* kdw2Check() const { return kdw2Check_; }
    QCheckBox* tKysaCheck() const { return tKysaCheck_; }

    bool kdsa() const { return kdsa_; }
    bool kdwsa() const { return kdwsa_; }
    bool kdw2() const { return kdw2_; }
    bool tKysa() const { return tKysa_; }
    std::uint64_t theme() const { return theme_; }

  private:
    void enableBoxesFromTheirStates();

    bool kdsa_ = false;
    bool kdwsa_ = false;
    bool kdw2_ = false;
    bool tKysa_ = false;
    std::uint64_t theme_ = 0;
    QButtonGroup* themeRadioGroup_ = nullptr;  // widgets are owned as Qt children
    QCheckBox* kdsaCheck_ = nullptr;
    QCheckBox* kdwsaCheck_ = nullptr;
    QCheckBox* tKysaCheck_ = nullptr;
    QCheckBox* kdw2Check_ = nullptr;
};

}  // namespace vnl::shell
