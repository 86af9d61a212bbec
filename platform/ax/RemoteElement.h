#pragma once
// An Element that lives in the accessibility helper (internal to this
// layer): every read and command is one call to the helper under the
// request's deadline. An element of a helper that has since been replaced
// fails at once.

#include <memory>

#include "platform/ax/Element.h"
#include "platform/ax/HelperFrameReader.h"
#include "platform/ax/HelperLink.h"

namespace vnl::ax {

class RemoteElement : public Element {
  public:
    RemoteElement(std::shared_ptr<HelperLink> link, HelperLink::Handle handle);
    ~RemoteElement() override;
    RemoteElement(const RemoteElement&) = delete;
    RemoteElement& operator=(const RemoteElement&) = delete;

    // The elements whose handles an answer lists; nothing when it is
    // malformed.
    static std::optional<ElementList> listFrom(const std::shared_ptr<HelperLink>& link,
                                               HelperFrameReader& answer);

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

  private:
    std::optional<std::vector<std::uint8_t>> call(HelperCall what,
                                                  const HelperFrame& arguments = HelperFrame());
    std::optional<std::string> text(HelperCall what);
    bool command(HelperCall what, const HelperFrame& arguments = HelperFrame());
    std::optional<std::pair<double, double>> pair(HelperCall what);

    std::shared_ptr<HelperLink> link_;
    HelperLink::Handle handle_;
    std::uint64_t generation_;
};

}  // namespace vnl::ax
