/*
 * Builds the two-column setup page and drives the shared steps, with help topics and pages on the
 * left and a grid for subclass settings plus a message line on the right. Subclasses add topics
 * and rows in their constructors. awakeFromNib must follow construction: it closes the topic row
 * and runs the read and populate steps. finishSetup runs validate, collect and write in that
 * order.
 */
#include "app/shell/setup/VNLSetupViewController.h"

#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/surface/kit/QtOwnership.h"
#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

// The help column: the topics in a row over the page. With the settings
// beside it the page fits the smallest screen made for, 800 x 600.
constexpr int kHelpWidth = 300;
constexpr int kHelpHeight = 220;
constexpr QColor kMessageColor(176, 0, 32);

}  // namespace

using surface::adoptChild;

VNLSetupViewController::VNLSetupViewController(std::string controllerName, prefs::Domain& defaults,
                                               QWidget* parent)
    : QWidget(parent), controller_(std::move(controllerName)), defaults_(defaults) {
    auto* columns = adoptChild(this, std::make_unique<QHBoxLayout>());
    setLayout(columns);

    helpIndexBox_ = adoptChild(this, std::make_unique<QWidget>());
    auto* topics = adoptChild(helpIndexBox_, std::make_unique<QHBoxLayout>());
    topics->setContentsMargins(0, 0, 0, 0);
    helpIndexBox_->setLayout(topics);
    helpIndex_ = adoptChild(this, std::make_unique<QButtonGroup>());
    helpIndex_->setExclusive(true);
    // A topic's id is its page number, given in addHelpTopic.
    connect(helpIndex_, &QButtonGroup::idClicked, this,
            [this](int page) { handleHelpIndex(page); });
    helpDisplay_ = adoptChild(this, std::make_unique<QTextBrowser>());
    helpDisplay_->setFixedSize(kHelpWidth, kHelpHeight);
    // Links in help pages are not followed inside the browser, so clicking one cannot replace the
    // page shown.
    helpDisplay_->setOpenLinks(false);
    auto* help = adoptChild(this, std::make_unique<QWidget>());
    auto* helpColumn = adoptChild(help, std::make_unique<QVBoxLayout>());
    help->setLayout(helpColumn);
    helpColumn->setContentsMargins(0, 0, 0, 0);
    helpColumn->addWidget(helpIndexBox_);
    helpColumn->addWidget(helpDisplay_);
    helpColumn->addStretch();

    auto* settings = adoptChild(this, std::make_unique<QWidget>());
    auto* settingsColumn = adoptChild(settings, std::make_unique<QVBoxLayout>());
    settings->setLayout(settingsColumn);
    auto* grid = adoptChild(settings, std::make_unique<QWidget>());
    settingsArea_ = adoptChild(grid, std::make_unique<QGridLayout>());
    grid->setLayout(settingsArea_);
    settingsColumn->addWidget(grid);
    messageLabel_ = adoptChild(settings, std::make_unique<QLabel>());
    messageLabel_->setWordWrap(true);
    QPalette palette = messageLabel_->palette();
    palette.setColor(QPalette::WindowText, kMessageColor);
    messageLabel_->setPalette(palette);
    settingsColumn->addWidget(messageLabel_);
    settingsColumn->addStretch();

    columns->addWidget(help);
    // Stretch factor 1 gives all spare width to the settings; the help column keeps its fixed
    // size.
    columns->addWidget(settings, 1);
}

int VNLSetupViewController::nextSettingsRow() const {
    // An empty grid gives row 0; otherwise new rows start after the counted ones, so a subclass's
    // rows land under its base's.
    return settingsArea_->count() == 0 ? 0 : settingsArea_->rowCount();
}

void VNLSetupViewController::addHelpTopic(const QString& title, int page) {
    auto* button = adoptChild(helpIndexBox_, std::make_unique<QPushButton>(title));
    button->setCheckable(true);
    // The topic of the current page starts checked; the exclusive group keeps at most one checked.
    button->setChecked(static_cast<std::uint64_t>(page) == currentHelpPage_);
    helpIndex_->addButton(button, page);
    helpIndexBox_->layout()->addWidget(button);
}

void VNLSetupViewController::awakeFromNib() {
    // The stretch goes after the topics added so far, so topics must be added before this call to
    // stay to its left.
    static_cast<QHBoxLayout*>(helpIndexBox_->layout())->addStretch();
    readSetupPrefs();
    populate();
    showCurrentHelpPage();
}

bool VNLSetupViewController::finishSetup() {
    // Nothing is collected or written unless validate passes, and the refusal message stays up
    // until then.
    if (!validate()) {
        return false;
    }
    messageLabel_->clear();
    collectSetupPrefs();
    writeSetupPrefs();
    return true;
}

// The pages are HTML resources ":/help/<controller>_setup_help_<page>.html".
void VNLSetupViewController::showCurrentHelpPage() {
    // For controller "tesselEthernet" and page 1 this gives
    // ":/help/tesselEthernet_setup_help_1.html".
    const QString name = QStringLiteral(":/help/%1_setup_help_%2.html")
                             .arg(QString::fromStdString(controller_))
                             .arg(currentHelpPage_);
    QFile page(name);
    // A missing page is logged and leaves the display empty rather than showing the previous page.
    if (!page.open(QIODevice::ReadOnly)) {
        log::error("setup help page %s is missing", name.toUtf8().constData());
        helpDisplay_->clear();
        return;
    }
    helpDisplay_->setHtml(QString::fromUtf8(page.readAll()));
}

void VNLSetupViewController::handleHelpIndex(int page) {
    // Negative ids are ignored and the current page stays.
    if (page < 0) {
        return;
    }
    currentHelpPage_ = static_cast<std::uint64_t>(page);
    // Checking the button keeps the topic row in step when a page is chosen by a call rather than
    // a click.
    if (QAbstractButton* button = helpIndex_->button(page)) {
        button->setChecked(true);
    }
    showCurrentHelpPage();
}

}  // namespace vnl::shell
