#pragma once
// The unit's picture behind its controls. Presses and drags on the picture
// move its window, exactly as on the window itself. Following the finish, a
// body picture "<name>" becomes "<name>_Slate" on the dark finish.

#include <QPixmap>
#include <QWidget>
#include <string>

#include "app/surface/kit/SurfaceView.h"

namespace vnl::surface {

class ImageCatalog;
class PictureWindow;

class PictureView : public QWidget, public SurfaceView {
  public:
    PictureView(const ImageCatalog& images, QWidget* parent = nullptr);

    void setWindow(PictureWindow* window) { window_ = window; }
    void setImage(const std::string& name);
    const std::string& imageName() const { return imageName_; }
    const QPixmap& picture() const { return picture_; }

    void applyFinish(HardwareFinish finish) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    const ImageCatalog& images_;
    PictureWindow* window_ = nullptr;
    std::string imageName_;
    QPixmap picture_;
};

}  // namespace vnl::surface
