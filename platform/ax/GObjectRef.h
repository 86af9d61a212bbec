#pragma once
// Ownership of GLib objects for the AT-SPI backend (internal to this layer):
// a GObject reference released by g_object_unref, the GError slot of a call,
// and taking over a g_malloc'ed string.

#include <glib-object.h>

#include <optional>
#include <string>
#include <utility>

namespace vnl::ax {

template <class T>
class GObjectRef {
  public:
    GObjectRef() = default;
    // Takes over a reference the caller owns (the "transfer full" results).
    explicit GObjectRef(T* object) : object_(object) {}
    static GObjectRef share(T* object) {
        if (object != nullptr)
            g_object_ref(object);
        return GObjectRef(object);
    }
    ~GObjectRef() { reset(); }
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    GObjectRef(const GObjectRef& other) : object_(other.object_) {
        if (object_ != nullptr)
            g_object_ref(object_);
    }
    GObjectRef& operator=(const GObjectRef& other) {
        if (this != &other)
            *this = share(other.object_);
        return *this;
    }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    void reset() {
        if (object_ != nullptr)
            g_object_unref(std::exchange(object_, nullptr));
    }
    T* object_ = nullptr;
};

// The error out-parameter of one call; failed() tells whether it was set.
class GErrorSlot {
  public:
    GErrorSlot() = default;
    ~GErrorSlot() {
        if (error_ != nullptr)
            g_error_free(error_);
    }
    GErrorSlot(const GErrorSlot&) = delete;
    GErrorSlot& operator=(const GErrorSlot&) = delete;

    GError** out() { return &error_; }
    bool failed() const { return error_ != nullptr; }
    const char* message() const { return error_ != nullptr ? error_->message : ""; }

  private:
    GError* error_ = nullptr;
};

// Copies a string the caller owns and frees it; nullopt for nullptr.
inline std::optional<std::string> takeString(gchar* text) {
    if (text == nullptr)
        return std::nullopt;
    std::string copy(text);
    g_free(text);
    return copy;
}

}  // namespace vnl::ax
