#pragma once
// A plain main window for the controller's tests: the main menu, the
// connection state, and the selected keyset, layer and control or display,
// in plain text. It follows the controller's notifications; it changes
// nothing itself.

#include <QMainWindow>

#include "app/shell/NotificationCenter.h"

class QLabel;

namespace vnl::shell {

class TesselController;

class ShellMainWindow final : public QMainWindow {
  public:
    explicit ShellMainWindow(TesselController& controller);

    QLabel* connectionField() const { return connection_; }
    QLabel* keysetNameField() const { return keysetName_; }
    QLabel* layerField() const { return layer_; }
    QLabel* selectionField() const { return selection_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void showConnection(bool connected);
    void showSelection();

    TesselController& controller_;
    QLabel* connection_;
    QLabel* keysetIcon_;
    QLabel* keysetName_;
    QLabel* layer_;
    QLabel* selection_;
    std::vector<NotificationCenter::Observation> observations_;
};

}  // namespace vnl::shell
