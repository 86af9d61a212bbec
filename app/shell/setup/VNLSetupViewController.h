#pragma once
// A first-run setup page, shown by the installer once the components are in
// place: help pages on the left (a row of topics over the page in a text
// browser), the product's settings on the right.
//
// The settings pass through one protocol, each subclass calling its base
// first: readSetupPrefs (stored values into members), populate (members into
// the widgets), validate, collectSetupPrefs (widgets into members) and
// writeSetupPrefs (members into the application's preference domain).
// finishSetup runs the last three; nothing is written unless every entry is
// valid.

#include <QWidget>
#include <cstdint>
#include <string>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QTextBrowser;

namespace vnl::prefs {
class Domain;
}

namespace vnl::shell {

class VNLSetupViewController : public QWidget {
  public:
    // The help pages are the resources "<controller>_setup_help_<n>".
    VNLSetupViewController(std::string controllerName, prefs::Domain& defaults,
                           QWidget* parent = nullptr);

    // Reads, shows and enables the settings; called once the page is built.
    void awakeFromNib();

    virtual void readSetupPrefs() {}
    virtual void populate() {}
    // The base has nothing to check and answers false.
    virtual bool validate() { return false; }
    virtual void collectSetupPrefs() {}
    virtual void writeSetupPrefs() {}
    bool finishSetup();

    void showCurrentHelpPage();
    void handleHelpIndex(int page);
    // Adds a topic to the help index; its tag is the page it shows.
    void addHelpTopic(const QString& title, int page);

    const std::string& controller() const { return controller_; }
    std::uint64_t currentHelpPage() const { return currentHelpPage_; }
    QTextBrowser* helpDisplay() const { return helpDisplay_; }
    QButtonGroup* helpIndex() const { return helpIndex_; }
    // Why the entries were refused; empty while they are valid.
    QLabel* messageLabel() const { return messageLabel_; }

  protected:
    prefs::Domain& defaults() const { return defaults_; }
    // Where subclasses put their settings.
    QGridLayout* settingsArea() const { return settingsArea_; }
    int nextSettingsRow() const;

  private:
    std::string controller_;
    prefs::Domain& defaults_;
    std::uint64_t currentHelpPage_ = 0;
    QTextBrowser* helpDisplay_ = nullptr;  // widgets are owned as Qt children
    QButtonGroup* helpIndex_ = nullptr;
    QWidget* helpIndexBox_ = nullptr;
    QGridLayout* settingsArea_ = nullptr;
    QLabel* messageLabel_ = nullptr;
};

}  // namespace vnl::shell
