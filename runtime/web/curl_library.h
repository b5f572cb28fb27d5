// libcurl, loaded the first time a transfer needs it. Linked into the program it was loaded at every
// start, with the TLS, LDAP and SSH libraries it brings, some 10 ms before the editor's first line ran.
#pragma once
#include <curl/curl.h>

namespace rt_curl {

// The library's entry points used here.
struct Library {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_strerror) multi_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// Loads libcurl once (and runs its global set-up); nullptr when it cannot be had, and then transfers
// fail to start as when libcurl refuses a handle. Thread-safe.
const Library* Load();

// The library for code that runs only after Load() has returned it.
inline const Library& Loaded() { return *Load(); }

}  // namespace rt_curl
