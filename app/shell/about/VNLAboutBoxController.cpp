/*
 * Builds the about window: a fixed-size black column holding the still picture and two centred
 * text labels, filled from the application's information dictionary. When the application carries
 * no still resource, aboutStill draws one: a dark gradient, the product name in the top two
 * thirds, and a row of keys below it with one key lit.
 */
#include "app/shell/about/VNLAboutBoxController.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "app/resources/AppInfo.h"
#include "app/surface/kit/FontCatalog.h"
#include "app/surface/kit/QtOwnership.h"

namespace vnl::shell {

namespace {

constexpr char kStillResource[] = ":/art/about_tessel.png";
constexpr char kVersionKey[] = "CFBundleVersion";
constexpr char kInterfaceKey[] = "VNLInterface";
constexpr char kProductName[] = "Tessel";
constexpr int kTitlePixels = 44;
constexpr int kFieldPixels = 12;
constexpr int kMargin = 16;
constexpr QColor kFieldText(220, 220, 224);
constexpr QColor kGlowTop(40, 44, 56);
constexpr QColor kGlowBottom(0, 0, 0);
constexpr QColor kKeyLit(250, 196, 60);
constexpr QColor kKeyOff(70, 72, 80);
constexpr int kKeys = 8;
constexpr int kLitKey = 2;
constexpr qreal kKeyWidth = 28;
constexpr qreal kKeyHeight = 16;
constexpr qreal kKeyGap = 8;
constexpr qreal kKeyRadius = 4;
// The row of keys sits below the name, which takes the top two thirds.
constexpr qreal kKeyRowTop = 0.7;

// Text is light grey, 12-pixel Helvetica, centred, so it reads on the black window.
std::unique_ptr<QLabel> field() {
    auto label = std::make_unique<QLabel>();
    label->setFont(surface::FontCatalog::font("Helvetica", kFieldPixels));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kFieldText);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

VNLAboutBoxController::VNLAboutBoxController(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("About TesselQV"));
    auto* layout = surface::adoptChild(this, std::make_unique<QVBoxLayout>());
    setLayout(layout);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    movieView_ = surface::adoptChild(this, std::make_unique<QLabel>());
    versionField_ = surface::adoptChild(this, field());
    interfaceField_ = surface::adoptChild(this, field());
    layout->addWidget(movieView_);
    layout->addWidget(versionField_);
    layout->addWidget(interfaceField_);
    // Called after the labels exist, because it fills them in.
    awakeFromNib();
    // Fixed to what the contents need, menu bar included.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void VNLAboutBoxController::awakeFromNib() {
    // Without autofill the Window colour set below would not be painted behind the children.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    movieView_->setPixmap(aboutStill());
    const plist::Dict& info = app::AppInfo::dictionary();
    // Set only when the entry exists and holds a string; otherwise the label stays empty.
    if (const plist::Value* version = info.find(kVersionKey); version && version->string()) {
        versionField_->setText("Version " + QString::fromStdString(*version->string()));
    }
    if (const plist::Value* interface = info.find(kInterfaceKey);
        interface && interface->string()) {
        interfaceField_->setText(QString::fromStdString(*interface->string()));
    }
}

QPixmap VNLAboutBoxController::aboutStill() {
    // The resource wins whenever it loads. The drawing below covers the whole pixmap with the
    // gradient first, so no uninitialised pixels show.
    if (QPixmap file(kStillResource); !file.isNull()) {
        return file;
    }
    QPixmap still(kStillWidth, kStillHeight);
    QPainter painter(&still);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient glow(0, 0, 0, kStillHeight);
    glow.setColorAt(0, kGlowTop);
    glow.setColorAt(1, kGlowBottom);
    painter.fillRect(still.rect(), glow);
    painter.setFont(surface::FontCatalog::font("Helvetica-Bold", kTitlePixels));
    painter.setPen(Qt::white);
    // The name is centred in a band 133 pixels high (200 * 2 / 3, rounded down in integer
    // division).
    painter.drawText(QRect(0, 0, kStillWidth, kStillHeight * 2 / 3), Qt::AlignCenter, kProductName);
    // Centres the key row: (360 - 8*28 - 7*8) / 2 = 40, so the keys run from x = 40 to x = 320,
    // with their top at 200 * 0.7 = 140.
    const qreal left = (kStillWidth - kKeys * kKeyWidth - (kKeys - 1) * kKeyGap) / 2;
    painter.setPen(Qt::NoPen);
    for (int key = 0; key < kKeys; ++key) {
        painter.setBrush(key == kLitKey ? kKeyLit : kKeyOff);
        painter.drawRoundedRect(QRectF(left + key * (kKeyWidth + kKeyGap),
                                       kStillHeight * kKeyRowTop, kKeyWidth, kKeyHeight),
                                kKeyRadius, kKeyRadius);
    }
    return still;
}

}  // namespace vnl::shell
