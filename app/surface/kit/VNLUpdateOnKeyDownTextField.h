#pragma once
// A text field that tells the application controller as soon as the user types
// (the Ethernet port sheet switches its choice to the Ethernet port then): once
// per key press, after the field has handled it, and once for an edit that no
// key press made (a paste from the context menu).

#include <QLineEdit>
#include <functional>

namespace vnl::surface {

class VNLUpdateOnKeyDownTextField : public QLineEdit {
  public:
    explicit VNLUpdateOnKeyDownTextField(QWidget* parent = nullptr);

    // The controller's appPortChanged.
    void setMainController(std::function<void()> appPortChanged);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void notify();

    std::function<void()> appPortChanged_;
    bool handlingKey_ = false;
};

}  // namespace vnl::surface
