#pragma once
// The helper process's side of RemoteAccessibility: owns libatspi (through
// AtspiAccessibility) and answers the calls that come on its socket, each
// under the deadline the caller sent with it. Elements handed out are kept
// under handles until the caller releases them, at most kMaxElements at a
// time; an answer that would pass that limit hands out none of its elements
// and says the helper is full. Between calls it takes in AT-SPI's events, so
// that the bus's notices never pile up, and collects which observations saw
// a change.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>

#include "platform/ax/Accessibility.h"
#include "platform/ax/HelperFrame.h"
#include "platform/ax/HelperFrameReader.h"

namespace vnl::ax {

class AccessibilityHelper {
  public:
    static constexpr std::size_t kMaxElements = 65536;

    // Serves AT-SPI on kHelperSocketFd until the other end closes; the
    // process's exit status. Ends with the process that started it.
    static int run();
    // The same for an Accessibility already open (a tree in memory).
    static int serve(std::unique_ptr<Accessibility> accessibility,
                     std::size_t maxElements = kMaxElements);

    explicit AccessibilityHelper(std::unique_ptr<Accessibility> accessibility,
                                 std::size_t maxElements = kMaxElements);
    // Serves one frame; the reply to send, if any.
    std::optional<HelperFrame> handle(std::span<const std::uint8_t> bytes);
    // Takes in the events that arrived.
    void deliverChanges() { accessibility_->deliverChanges(); }

  private:
    using Handle = std::uint32_t;
    HelperOutcome answer(HelperCall what, HelperFrameReader& arguments, HelperFrame& reply);
    // The calls that answer with something other than elements.
    static bool answerElement(HelperCall what, Element& element, HelperFrameReader& arguments,
                              HelperFrame& reply);
    static std::optional<ElementList> elementsOf(HelperCall what, Element& element);
    // Keeps the listed elements and puts their handles; all or none.
    HelperOutcome putList(const std::optional<ElementList>& list, HelperFrame& reply);
    void release(HelperFrameReader& frame);

    std::unique_ptr<Accessibility> accessibility_;
    const std::size_t maxElements_;
    std::map<Handle, ElementPtr> elements_;
    Handle nextHandle_ = 1;
    std::map<std::uint32_t, std::unique_ptr<Accessibility::Observation>> observations_;
    std::set<std::uint32_t> changed_;
};

}  // namespace vnl::ax
