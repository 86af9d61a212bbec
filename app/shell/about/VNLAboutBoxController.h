#pragma once
// The about box: a still picture of the product on black, the version from
// the application's information dictionary ("Version " and its
// CFBundleVersion) and the interface it speaks (its VNLInterface). A field
// whose entry is missing stays empty.

#include <QWidget>

class QLabel;

namespace vnl::shell {

class VNLAboutBoxController : public QWidget {
  public:
    static constexpr int kStillWidth = 360;
    static constexpr int kStillHeight = 200;

    explicit VNLAboutBoxController(QWidget* parent = nullptr);

    QLabel* movieView() const { return movieView_; }
    QLabel* versionField() const { return versionField_; }
    QLabel* interfaceField() const { return interfaceField_; }

    // The still shown in place of the product film: the resource
    // "about_tessel" when the application carries one, else a drawn picture.
    static QPixmap aboutStill();

  private:
    void awakeFromNib();

    QLabel* movieView_ = nullptr;  // the three are owned as Qt children
    QLabel* versionField_ = nullptr;
    QLabel* interfaceField_ = nullptr;
};

}  // namespace vnl::shell
