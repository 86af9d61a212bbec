#pragma once
// The inspector's floating window: a dark, slightly transparent tool window
// in the inspector's palette that disables its direct children while the
// selected keyset is locked. It floats over the application's own windows as
// a tool window of the main window, never over every window: a dialog stays
// above it.

#include <QWidget>

#include "app/shell/NotificationCenter.h"

namespace vnl::inspector {

class InspectorPanel : public QWidget {
    Q_OBJECT

  public:
    static constexpr double kWindowOpacity = 0.9;

    InspectorPanel(shell::NotificationCenter& notifications, QWidget* parent = nullptr);

    bool locked() const { return locked_; }
    void setLocked(bool locked);

  private:
    bool locked_ = false;
    shell::NotificationCenter::Observation lockObservation_;
};

}  // namespace vnl::inspector
