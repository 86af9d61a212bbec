#include "platform/ax/MemoryElement.h"

namespace vnl::ax {

MemoryElement::MemoryElement(std::shared_ptr<MemorySession> session, Role role,
                             std::string identifier)
    : session_(std::move(session)), role_(role), identifier_(std::move(identifier)) {}

std::shared_ptr<MemoryElement> MemoryElement::add(Role role, std::string identifier) {
    auto child = std::make_shared<MemoryElement>(session_, role, std::move(identifier));
    adopt(child);
    return child;
}

void MemoryElement::adopt(const std::shared_ptr<MemoryElement>& child) {
    child->parent_ = weak_from_this();
    children_.push_back(child);
}

bool MemoryElement::answers(Call call) {
    return session_->enter(delay_) && !failing_.contains(call);
}

std::optional<Element::Basics> MemoryElement::basics() {
    if (!answers(Call::Basics))
        return std::nullopt;
    return Basics{role_, attributes.subrole, identifier_};
}

std::optional<ElementList> MemoryElement::children() {
    if (!answers(Call::Children))
        return std::nullopt;
    return ElementList(children_.begin(), children_.end());
}

ElementPtr MemoryElement::parent() {
    if (!answers(Call::Parent))
        return nullptr;
    return parent_.lock();
}

std::optional<std::string> MemoryElement::title() {
    return answers(Call::Title) ? attributes.title : std::nullopt;
}

std::optional<std::string> MemoryElement::description() {
    return answers(Call::Description) ? attributes.description : std::nullopt;
}

Value MemoryElement::value() {
    return answers(Call::Value) ? attributes.value : Value{};
}

std::optional<std::string> MemoryElement::valueDescription() {
    return answers(Call::ValueDescription) ? attributes.valueDescription : std::nullopt;
}

std::optional<Point> MemoryElement::position() {
    return answers(Call::Position) ? attributes.position : std::nullopt;
}

std::optional<Size> MemoryElement::size() {
    return answers(Call::Size) ? attributes.size : std::nullopt;
}

std::optional<ElementList> MemoryElement::selectedRows() {
    if (!answers(Call::SelectedRows))
        return std::nullopt;
    return attributes.selectedRows;
}

std::optional<long> MemoryElement::rowIndex() {
    return answers(Call::RowIndex) ? attributes.rowIndex : std::nullopt;
}

bool MemoryElement::setValue(std::string_view text) {
    if (!answers(Call::SetValue))
        return false;
    record.valuesSet.emplace_back(text);
    attributes.value = std::string(text);
    return true;
}

bool MemoryElement::confirm() {
    if (!answers(Call::Confirm))
        return false;
    ++record.confirms;
    return true;
}

bool MemoryElement::press() {
    if (!answers(Call::Press))
        return false;
    ++record.presses;
    return true;
}

bool MemoryElement::raise() {
    if (!answers(Call::Raise))
        return false;
    ++record.raises;
    return true;
}

}  // namespace vnl::ax
