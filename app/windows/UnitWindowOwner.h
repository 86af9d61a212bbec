#pragma once
// What every expansion unit's window controller shares: the window loaded
// from its layout with the controller as owner and following the finish, the
// outlets by name, a Close command (the window has no title bar to close it
// with), and the window's place on screen kept in the settings under its
// autosave name (written when the window hides and when the application
// ends, not on every step of a drag).

#include <QAction>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/NotificationCenter.h"
#include "app/shell/UnitWindowController.h"
#include "app/shell/WindowFramePlace.h"
#include "app/surface/builder/InterfaceOwner.h"
#include "app/surface/kit/PictureWindow.h"
#include "platform/prefs/Domain.h"

namespace vnl::surface {

class TesselSurfaceController;

class UnitWindowOwner : public QObject, public InterfaceOwner {
  public:
    UnitWindowOwner(TesselSurfaceController& master, std::string autosaveName);
    ~UnitWindowOwner() override;

    PictureWindow* pictureWindow() const;
    QAction* closeAction() const { return close_; }

    // A view the layout names as an outlet; null when there is none or it is
    // of another kind.
    template <class T>
    T* outlet(const std::string& name) const {
        const auto found = outlets_.find(name);
        return found == outlets_.end() ? nullptr : dynamic_cast<T*>(found->second.data());
    }
    void connectOutlet(std::string_view name, QObject& object) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Loads the layout; false (logged) when it cannot be loaded. Called once
    // the controller is whole, as loading asks it for actions.
    bool loadWindow(std::string_view layoutName);
    TesselSurfaceController& master() const { return master_; }
    // The window is loaded and set up.
    virtual void windowDidLoad() {}
    // Observes each of `Ns` for as long as the controller lives.
    template <shell::NotificationType... Ns, typename Handler>
    void observe(const Handler& handler) {
        notifications().addObservers<Ns...>(observations_, handler);
    }

  private:
    void placeBesideThePicture(QWidget& window) const;

    shell::NotificationCenter& notifications() const;

    TesselSurfaceController& master_;
    prefs::Domain& defaults_;
    std::string autosaveName_;
    std::unique_ptr<QWidget> window_;
    // After the window: it goes first and writes the place while the window
    // still stands.
    std::unique_ptr<shell::WindowFramePlace> place_;
    QPointer<QAction> close_;
    std::map<std::string, QPointer<QObject>, std::less<>> outlets_;
    std::vector<shell::NotificationCenter::Observation> observations_;
};

}  // namespace vnl::surface
