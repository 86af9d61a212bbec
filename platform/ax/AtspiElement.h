#pragma once
// An Element backed by an AT-SPI accessible object (internal to this layer).
//
// Identifiers: the accessible id where the toolkit sets one (GTK); Qt 6
// exposes none, so an element without one is known by its accessible
// description, where Qt applications put the identifier.
// Windows are the application's children; their frame and raising come from
// X11 where AT-SPI has no answer.

#include <sys/types.h>

#include <atspi/atspi.h>

#include <memory>
#include <optional>

#include "platform/ax/AtspiSession.h"
#include "platform/ax/Element.h"
#include "platform/ax/GObjectRef.h"
#include "platform/x11/XTopLevelWindows.h"

namespace vnl::ax {

class AtspiElement : public Element, public std::enable_shared_from_this<AtspiElement> {
  public:
    struct Context {
        std::shared_ptr<AtspiSession> session;
        std::shared_ptr<vnl::x11::XTopLevelWindows> x11;
    };

    // windowOf: for a top-level window, its application's process id.
    AtspiElement(Context context, GObjectRef<AtspiAccessible> object,
                 std::optional<pid_t> windowOf = std::nullopt);

    std::optional<Basics> basics() override;
    std::optional<ElementList> children() override;
    ElementPtr parent() override;
    std::optional<std::string> title() override;
    std::optional<std::string> description() override;
    ax::Value value() override;
    std::optional<std::string> valueDescription() override;
    std::optional<Point> position() override;
    std::optional<ax::Size> size() override;
    std::optional<ElementList> selectedRows() override;
    std::optional<long> rowIndex() override;
    bool setValue(std::string_view text) override;
    bool confirm() override;
    bool press() override;
    bool raise() override;

    // Whether the window is the active one of its application.
    bool isActive();
    ElementPtr wrap(GObjectRef<AtspiAccessible> object) const;
    const Context& context() const { return context_; }

  private:
    std::optional<AtspiRole> toolkitRole();
    Role mapRole(AtspiRole role);
    bool firstChildIsRadioButton();
    bool isSearchField();
    // Read afresh from the application: the cached states are libatspi's.
    GObjectRef<AtspiStateSet> states();
    bool hasState(AtspiStateType state);
    std::optional<AtspiRect> extents();
    std::optional<x11::XTopLevelWindows::Frame> x11Frame();
    std::optional<gint> actionIndex(std::initializer_list<const char*> names);
    // The object as one of its interfaces; empty when it has none or the
    // deadline has passed (finding out may ask the application).
    template <class Iface>
    GObjectRef<Iface> iface(Iface* (*get)(AtspiAccessible*)) {
        if (!context_.session->ready())
            return {};
        return GObjectRef<Iface>(get(object_.get()));
    }

    Context context_;
    GObjectRef<AtspiAccessible> object_;
    std::optional<pid_t> windowOf_;
    std::optional<AtspiRole> role_;  // read once: an element keeps its role
};

}  // namespace vnl::ax
