#pragma once
// The main window: the main unit's picture ("TesselQV") loaded for the product
// controller. The controller gets the window's outlets (keyset name, icon,
// lock button, the unit's picture) and answers its actions (control matrices,
// picture buttons, layer buttons, display matrices, the lock button); it is
// the delegate of the radio controls and display lines, and is told when the
// window is loaded. Loading ends with the controller's start-up, so every
// widget already follows what the start-up posts.
//
// The window holds the main menu in a bar it does not show: it has no title
// bar, so the menus open from the picture (context menu), and their
// shortcuts work while it is in front.

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "app/surface/builder/InterfaceOwner.h"
#include "app/surface/kit/PictureWindow.h"
#include "app/windows/ApplicationSurface.h"

namespace vnl::shell {
class TesselController;
}

namespace vnl::surface {

class TesselMainWindow : public QObject, public InterfaceOwner {
  public:
    static constexpr std::string_view kLayoutName = "TesselQV";

    TesselMainWindow(shell::TesselController& controller, const ApplicationSurface& surface);
    ~TesselMainWindow() override;

    // Builds the window and starts the controller; false (logged) when the
    // layout cannot be loaded.
    bool load();
    PictureWindow* window() const;
    QMenuBar* menuBar() const { return menuBar_; }

    // A view the layout names as an outlet; null when there is none or it is
    // of another kind.
    template <class T>
    T* outlet(const std::string& name) const {
        const auto found = outlets_.find(name);
        return found == outlets_.end() ? nullptr : dynamic_cast<T*>(found->second.data());
    }

    SurfaceView::Action actionNamed(std::string_view selector) override;
    void connectOutlet(std::string_view name, QObject& object) override;
    void radioControllerChangedState(RadioController& controller, std::int64_t value) override;
    void handleDisplay(std::int64_t displayIndex, std::int64_t displayGroup) override;
    void windowIsAwake() override;
    void awakeFromLayout() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void addMenus(PictureWindow& window);

    shell::TesselController& controller_;
    const ApplicationSurface& surface_;
    std::unique_ptr<QWidget> window_;
    QPointer<QMenuBar> menuBar_;
    std::map<std::string, QPointer<QObject>, std::less<>> outlets_;
};

}  // namespace vnl::surface
