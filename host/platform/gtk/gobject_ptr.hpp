#pragma once
// Owning wrappers for GLib and GObject references.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace orbela::platform::gtk {

template <typename T>
struct GObjectUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};

// Holds one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

// Takes a new reference to `p` (for objects borrowed from a signal or a getter).
template <typename T>
GObjectPtr<T> ref_object(T* p) {
  return GObjectPtr<T>(p ? static_cast<T*>(g_object_ref(p)) : nullptr);
}

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// For out-parameters: `GError* raw = nullptr; f(&raw); GErrorPtr err(raw);`
struct GErrorOut {
  GError* raw = nullptr;
  ~GErrorOut() {
    if (raw) g_error_free(raw);
  }
  GError** operator&() { return &raw; }
  explicit operator bool() const { return raw != nullptr; }
  const char* message() const { return raw ? raw->message : ""; }
};

struct GBytesUnref {
  void operator()(GBytes* b) const {
    if (b) g_bytes_unref(b);
  }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace orbela::platform::gtk
