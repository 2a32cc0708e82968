/*
 * Checks that Owned gives its reference back exactly once, whether by leaving scope, by assignment
 * or by a manual release, and that it works with GLib's out-parameters. Weak pointers show when an
 * object is really gone.
 */
#include "glib_owned/g_owned.h"

#include <gtest/gtest.h>

#include <utility>

namespace tivra::glib {
namespace {

// A plain GObject that clears `alive` when it is finalized.
GObject* new_watched(gpointer* alive) {
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  *alive = object;
  // A weak pointer adds no reference, so giving back the caller's one finalizes the object.
  // `alive` must stay valid until then.
  g_object_add_weak_pointer(object, alive);
  return object;
}

TEST(GOwned, GivesBackItsReferenceOnceOnEveryWayOut) {
  gpointer first = nullptr, second = nullptr;
  { Owned<GObject> owner(new_watched(&first)); }
  EXPECT_EQ(first, nullptr) << "given back when it goes out of scope";

  Owned<GObject> owner(new_watched(&first));
  Owned<GObject> moved(std::move(owner));
  EXPECT_FALSE(owner);
  EXPECT_NE(first, nullptr) << "a move hands the reference over";
  moved = Owned<GObject>(new_watched(&second));
  EXPECT_EQ(first, nullptr) << "given another, it gives back the old one";
  // Without the check for the same pointer, reset would drop the last reference and keep a
  // dangling pointer.
  moved.reset(moved.get());
  EXPECT_NE(second, nullptr) << "resetting to what it holds keeps it";

  GObject* released = moved.release();
  EXPECT_FALSE(moved);
  EXPECT_NE(second, nullptr);
  g_object_unref(released);
  EXPECT_EQ(second, nullptr);
}

TEST(GOwned, TakesWhatAnOutParameterHandsOver) {
  Owned<GError> failure;
  g_set_error_literal(failure.out(), G_FILE_ERROR, G_FILE_ERROR_FAILED, "first");
  ASSERT_TRUE(failure);
  EXPECT_STREQ(failure->message, "first");
  // Asking for the out-parameter again frees the earlier error: GLib would
  // refuse to overwrite it.
  g_set_error_literal(failure.out(), G_FILE_ERROR, G_FILE_ERROR_FAILED, "second");
  EXPECT_STREQ(failure->message, "second");

  Owned<gchar> text(g_strdup("freed with g_free"));
  // A new GVariant is floating; sinking it makes the full reference that Owned later gives back.
  Owned<GVariant> value(g_variant_ref_sink(g_variant_new_string("sunk")));
  EXPECT_STREQ(g_variant_get_string(value.get(), nullptr), "sunk");
  EXPECT_STREQ(text.get(), "freed with g_free");
}

}  // namespace
}  // namespace tivra::glib
