/*
 * Stores control names either as views of long-lived table text or as owned copies. Copying and
 * assignment keep that choice, so a table name stays shared and a copied name gets its own buffer.
 */
#include "VNL_MIDI_Drivers/model/controls/ControlName.h"

#include <algorithm>

ControlName::ControlName(std::string_view text) {
    CopyIn(text);
}

ControlName ControlName::FromTable(const char* tableText) {
    ControlName name;
    name.text_ = tableText;
    return name;
}

ControlName::ControlName(const ControlName& other) : text_(other.text_) {
    if (other.copy_) {
        CopyIn(other.text_);
    }
}

ControlName& ControlName::operator=(const ControlName& other) {
    if (this != &other) {
        *this = ControlName(other);
    }
    return *this;
}

void ControlName::ShareIfSame(const char* tableText) {
    if (copy_ && text_ == tableText) {
        text_ = tableText;
        copy_.reset();
    }
}

void ControlName::CopyIn(std::string_view text) {
    // Empty text keeps no buffer, so an empty name reports itself as shared.
    if (text.empty()) {
        text_ = {};
        copy_.reset();
        return;
    }
    auto copy = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), copy.get());
    text_ = std::string_view(copy.get(), text.size());
    copy_ = std::move(copy);
}
