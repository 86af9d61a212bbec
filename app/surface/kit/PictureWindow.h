#pragma once
// The unit's picture floating on the desktop: a window without title bar or
// frame, transparent outside the picture (its mask is the picture's shape, so
// it is not rectangular even without a compositor), moved by dragging the
// picture. Whatever window flags it is given, it is always made this way.
// When its layout is loaded it tells its delegate (windowIsAwake).

#include <QWidget>
#include <functional>
#include <vector>

#include "app/surface/kit/SurfaceView.h"
#include "app/surface/kit/WindowDrag.h"

namespace vnl::surface {

class PictureView;

class PictureWindow : public QWidget, public SurfaceView {
  public:
    explicit PictureWindow(Qt::WindowFlags ignored = {}, QWidget* parent = nullptr);

    void setDelegate(std::function<void()> windowIsAwake);
    void setPictureView(PictureView* view);
    PictureView* pictureView() const { return pictureView_; }

    // Views built into the window, told of finish changes with its picture.
    void addView(SurfaceView& view) { views_.push_back(&view); }
    const std::vector<SurfaceView*>& views() const { return views_; }

    // Shape the window by the picture (called when the picture changes).
    void updateMask();

    // Window moves, by the window's own mouse events or its picture's.
    void beginDrag(QPoint pressGlobal);
    void dragTo(QPoint cursor);
    void endDrag() { drag_.end(); }

    void awakeFromLayout() override;
    void applyFinish(HardwareFinish finish) override;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::function<void()> windowIsAwake_;
    PictureView* pictureView_ = nullptr;  // a child widget
    std::vector<SurfaceView*> views_;     // children of this window
    WindowDrag drag_;
};

}  // namespace vnl::surface
