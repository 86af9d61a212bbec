/*
 * A control name either views text that lives as long as the program or owns a private buffer that
 * it views. Copying keeps the source's kind: a shared name copies only the view, while a copied
 * name gets fresh bytes. ShareIfSame turns an owned name that reads the same as a table row into a
 * shared one.
 */
#include "VNL_MIDI_Drivers/model/VNL_DriverControlName.h"

#include <algorithm>

VNL_DriverControlName::VNL_DriverControlName(std::string_view text) {
    CopyIn(text);
}

VNL_DriverControlName VNL_DriverControlName::FromTable(const char* tableText) {
    VNL_DriverControlName name;
    name.text_ = tableText;
    return name;
}

VNL_DriverControlName::VNL_DriverControlName(const VNL_DriverControlName& other)
    : text_(other.text_) {
    // Without CopyIn, the new name's view would point into the source's buffer, which dies with
    // the source.
    if (other.copy_) {
        CopyIn(other.text_);
    }
}

VNL_DriverControlName& VNL_DriverControlName::operator=(const VNL_DriverControlName& other) {
    if (this != &other) {
        *this = VNL_DriverControlName(other);
    }
    return *this;
}

void VNL_DriverControlName::ShareIfSame(const char* tableText) {
    // Comparing a string_view with a const char* compares characters, not pointers.
    if (copy_ && text_ == tableText) {
        text_ = tableText;
        copy_.reset();
    }
}

void VNL_DriverControlName::CopyIn(std::string_view text) {
    // An empty name holds no buffer, so IsShared reports it as shared.
    if (text.empty()) {
        text_ = {};
        copy_.reset();
        return;
    }
    // No terminating null is stored; the view carries the length.
    auto copy = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), copy.get());
    text_ = std::string_view(copy.get(), text.size());
    copy_ = std::move(copy);
}
