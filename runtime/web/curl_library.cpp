/*
 * Looks up libcurl's functions at run time and gathers them in one shared table. The table is
 * published through `g_loaded` only after every name was found and the global set-up succeeded, so
 * callers get a complete table or nullptr.
 */
#include "runtime/web/curl_library.h"

#include <dlfcn.h>
#include <mutex>

namespace rt_curl {
namespace {

Library g_library{};
const Library* g_loaded = nullptr;

// F is deduced from the table's field, so the address takes the signature that curl.h declares.
template <typename F>
bool Bind(void* handle, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  return slot != nullptr;
}

void LoadNow() {
  // Never unloaded: its global state lives as long as the program.
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return;
  Library& l = g_library;
  const bool ok =
      Bind(handle, "curl_global_init", l.global_init) && Bind(handle, "curl_easy_init", l.easy_init) &&
      Bind(handle, "curl_easy_cleanup", l.easy_cleanup) && Bind(handle, "curl_easy_setopt", l.easy_setopt) &&
      Bind(handle, "curl_easy_getinfo", l.easy_getinfo) && Bind(handle, "curl_easy_strerror", l.easy_strerror) &&
      Bind(handle, "curl_multi_init", l.multi_init) && Bind(handle, "curl_multi_cleanup", l.multi_cleanup) &&
      Bind(handle, "curl_multi_add_handle", l.multi_add_handle) &&
      Bind(handle, "curl_multi_remove_handle", l.multi_remove_handle) &&
      Bind(handle, "curl_multi_perform", l.multi_perform) && Bind(handle, "curl_multi_poll", l.multi_poll) &&
      Bind(handle, "curl_multi_wakeup", l.multi_wakeup) && Bind(handle, "curl_multi_info_read", l.multi_info_read) &&
      Bind(handle, "curl_multi_strerror", l.multi_strerror) && Bind(handle, "curl_slist_append", l.slist_append) &&
      Bind(handle, "curl_slist_free_all", l.slist_free_all);
  if (ok && l.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) g_loaded = &g_library;
}

}  // namespace

// Concurrent first callers wait until LoadNow has finished, so `g_loaded` can be read without a
// lock. A failed load is not tried again: later calls return nullptr too.
const Library* Load() {
  static std::once_flag once;
  std::call_once(once, LoadNow);
  return g_loaded;
}

}  // namespace rt_curl
