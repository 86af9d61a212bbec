#pragma once
// A sheet: a dialog modal to its window only, shown centred on the window's
// top edge, ended with a code (1 confirm, 0 cancel) that reaches the
// completion given when it began.

#include <QDialog>
#include <functional>

namespace vnl::surface {

class Sheet : public QDialog {
  public:
    static constexpr int kConfirmed = 1;
    static constexpr int kCancelled = 0;

    using Completion = std::function<void(int code)>;

    explicit Sheet(QWidget* window);

    void begin(Completion completion);
    void end(int code) { done(code); }

    // Where the sheet goes on `window`: centred horizontally, its top on the
    // window's top edge.
    static QPoint positionOn(const QRect& window, const QSize& sheet);

  private:
    Completion completion_;
};

}  // namespace vnl::surface
