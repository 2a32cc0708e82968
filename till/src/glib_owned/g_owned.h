// The one owner of a GLib reference: Owned<T> gives back the reference it
// holds (g_object_unref, g_variant_unref, g_free, ...) when it goes out of
// scope or is given another, on every path, and moves but never copies, so
// no path can leak it or give it back twice.
//
// Release<T> names how each kind is given back. Any type without its own is
// taken for a GObject; a module whose library has further kinds (WebKitGTK's
// boxed types) adds a Release of its own for them.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <utility>

namespace tivra::glib {

template <class T>
struct Release {
  static void release(T* p) { g_object_unref(p); }
};
template <>
struct Release<GVariant> {
  static void release(GVariant* p) { g_variant_unref(p); }
};
template <>
struct Release<GVariantIter> {
  static void release(GVariantIter* p) { g_variant_iter_free(p); }
};
template <>
struct Release<GBytes> {
  static void release(GBytes* p) { g_bytes_unref(p); }
};
template <>
struct Release<GError> {
  static void release(GError* p) { g_error_free(p); }
};
template <>
struct Release<GMainLoop> {
  static void release(GMainLoop* p) { g_main_loop_unref(p); }
};
template <>
struct Release<GMainContext> {
  static void release(GMainContext* p) { g_main_context_unref(p); }
};
template <>
struct Release<GSource> {
  static void release(GSource* p) { g_source_unref(p); }
};
// Strings that GLib hands over, freed with g_free.
template <>
struct Release<gchar> {
  static void release(gchar* p) { g_free(p); }
};
// A borrowed list of strings (g_variant_get_strv): only the list is freed,
// its strings belong to the variant.
template <>
struct Release<const gchar*> {
  static void release(const gchar** p) { g_free(p); }
};

template <class T>
class Owned {
 public:
  Owned() = default;
  // Takes over a reference the caller holds (a new object, or a "transfer
  // full" return); null owns nothing.
  explicit Owned(T* adopted) noexcept : p_(adopted) {}
  Owned(Owned&& other) noexcept : p_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Hands the reference to the caller, who gives it back from now on.
  [[nodiscard]] T* release() noexcept { return std::exchange(p_, nullptr); }
  // Gives back the reference held, if any, and takes over `adopted`.
  void reset(T* adopted = nullptr) noexcept {
    if (T* old = std::exchange(p_, adopted); old != nullptr && old != adopted) Release<T>::release(old);
  }
  // For an out-parameter that hands over a reference (GError**, gchar**):
  // whatever was held is given back first.
  T** out() noexcept {
    reset();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace tivra::glib
