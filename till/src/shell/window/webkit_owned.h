// How WebKitGTK's boxed types are given back, so glib::Owned holds them as it
// holds GObjects.
#pragma once

#include <webkit2/webkit2.h>

#include "glib_owned/g_owned.h"

namespace tivra::glib {

template <>
struct Release<WebKitApplicationInfo> {
  static void release(WebKitApplicationInfo* p) { webkit_application_info_unref(p); }
};
template <>
struct Release<WebKitUserScript> {
  static void release(WebKitUserScript* p) { webkit_user_script_unref(p); }
};
template <>
struct Release<WebKitUserStyleSheet> {
  static void release(WebKitUserStyleSheet* p) { webkit_user_style_sheet_unref(p); }
};
template <>
struct Release<WebKitScriptMessageReply> {
  static void release(WebKitScriptMessageReply* p) { webkit_script_message_reply_unref(p); }
};

}  // namespace tivra::glib
