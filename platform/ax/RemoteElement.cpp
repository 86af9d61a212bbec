#include "platform/ax/RemoteElement.h"

namespace vnl::ax {

RemoteElement::RemoteElement(std::shared_ptr<HelperLink> link, HelperLink::Handle handle)
    : link_(std::move(link)), handle_(handle), generation_(link_->generation()) {}

RemoteElement::~RemoteElement() {
    link_->release(handle_, generation_);
}

std::optional<ElementList> RemoteElement::listFrom(const std::shared_ptr<HelperLink>& link,
                                                   HelperFrameReader& answer) {
    auto count = answer.get<std::uint32_t>();
    if (!count)
        return std::nullopt;
    ElementList list;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto handle = answer.get<HelperLink::Handle>();
        if (!handle)
            return std::nullopt;
        list.push_back(std::make_shared<RemoteElement>(link, *handle));
    }
    return list;
}

std::optional<std::vector<std::uint8_t>> RemoteElement::call(HelperCall what,
                                                             const HelperFrame& arguments) {
    if (generation_ != link_->generation())
        return std::nullopt;
    HelperFrame frame;
    frame.put(handle_).putBytes(arguments.bytes());
    return link_->call(what, frame);
}

std::optional<std::string> RemoteElement::text(HelperCall what) {
    auto answer = call(what);
    if (!answer)
        return std::nullopt;
    HelperFrameReader reader(*answer);
    return reader.getText();
}

bool RemoteElement::command(HelperCall what, const HelperFrame& arguments) {
    return call(what, arguments).has_value();
}

std::optional<std::pair<double, double>> RemoteElement::pair(HelperCall what) {
    auto answer = call(what);
    if (!answer)
        return std::nullopt;
    HelperFrameReader reader(*answer);
    auto first = reader.get<double>();
    auto second = reader.get<double>();
    if (!first || !second)
        return std::nullopt;
    return std::pair(*first, *second);
}

std::optional<Element::Basics> RemoteElement::basics() {
    auto answer = call(HelperCall::Basics);
    if (!answer)
        return std::nullopt;
    HelperFrameReader reader(*answer);
    auto role = reader.get<std::uint8_t>();
    auto subrole = reader.get<std::uint8_t>();
    auto identifier = reader.getText();
    if (!role || !subrole || !identifier || *role > static_cast<std::uint8_t>(Role::TabGroup) ||
        *subrole > static_cast<std::uint8_t>(Subrole::SearchField))
        return std::nullopt;
    return Basics{static_cast<Role>(*role), static_cast<Subrole>(*subrole),
                  std::move(*identifier)};
}

std::optional<ElementList> RemoteElement::children() {
    auto answer = call(HelperCall::Children);
    if (!answer)
        return std::nullopt;
    HelperFrameReader reader(*answer);
    return listFrom(link_, reader);
}

ElementPtr RemoteElement::parent() {
    auto answer = call(HelperCall::Parent);
    if (!answer)
        return nullptr;
    HelperFrameReader reader(*answer);
    auto listed = listFrom(link_, reader);
    return listed && listed->size() == 1 ? listed->front() : nullptr;
}

std::optional<std::string> RemoteElement::title() {
    return text(HelperCall::Title);
}

std::optional<std::string> RemoteElement::description() {
    return text(HelperCall::Description);
}

Value RemoteElement::value() {
    auto answer = call(HelperCall::Value);
    if (!answer)
        return {};
    HelperFrameReader reader(*answer);
    auto kind = reader.get<std::uint8_t>();
    if (kind == static_cast<std::uint8_t>(HelperValueKind::Number)) {
        if (auto number = reader.get<double>())
            return *number;
    } else if (kind == static_cast<std::uint8_t>(HelperValueKind::Text)) {
        if (auto content = reader.getText())
            return std::move(*content);
    }
    return {};
}

std::optional<std::string> RemoteElement::valueDescription() {
    return text(HelperCall::ValueDescription);
}

std::optional<Point> RemoteElement::position() {
    auto answer = pair(HelperCall::Position);
    if (!answer)
        return std::nullopt;
    return Point{answer->first, answer->second};
}

std::optional<Size> RemoteElement::size() {
    auto answer = pair(HelperCall::Size);
    if (!answer)
        return std::nullopt;
    return Size{answer->first, answer->second};
}

std::optional<ElementList> RemoteElement::selectedRows() {
    auto answer = call(HelperCall::SelectedRows);
    if (!answer)
        return std::nullopt;
    HelperFrameReader reader(*answer);
    return listFrom(link_, reader);
}

std::optional<long> RemoteElement::rowIndex() {
    auto answer = call(HelperCall::RowIndex);
    if (!answer)
        return std::nullopt;
    HelperFrameReader reader(*answer);
    auto index = reader.get<std::int64_t>();
    if (!index)
        return std::nullopt;
    return static_cast<long>(*index);
}

bool RemoteElement::setValue(std::string_view text) {
    HelperFrame arguments;
    arguments.putText(text);
    return command(HelperCall::SetValue, arguments);
}

bool RemoteElement::confirm() {
    return command(HelperCall::Confirm);
}

bool RemoteElement::press() {
    return command(HelperCall::Press);
}

bool RemoteElement::raise() {
    return command(HelperCall::Raise);
}

}  // namespace vnl::ax
