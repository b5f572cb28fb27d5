// Where a web view's frames may go: the decisions behind the views' navigation policy, over plain
// addresses so that tests can drive them without a view.
#include "runtime/gtk/gui_internal.h"

#include <glib.h>

namespace rt_gtk {

namespace {

std::string lower_scheme(const std::string& address) {
  g_autofree char* scheme = g_uri_parse_scheme(address.c_str());
  if (!scheme) return {};
  g_autofree char* lower = g_ascii_strdown(scheme, -1);
  return lower;
}

int effective_port(GUri* uri, const std::string& scheme) {
  const int port = g_uri_get_port(uri);
  if (port > 0) return port;
  return scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
}

bool is_web(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

}  // namespace

bool same_page(const std::string& a, const std::string& b) {
  const std::string scheme = lower_scheme(a);
  if (scheme.empty() || scheme != lower_scheme(b)) return false;
  g_autoptr(GUri) ua = g_uri_parse(a.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  g_autoptr(GUri) ub = g_uri_parse(b.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!ua || !ub) return false;
  const char* host_a = g_uri_get_host(ua);
  const char* host_b = g_uri_get_host(ub);
  if (!host_a || !host_b || !*host_a) {
    // No host (data:, about:): the whole address up to its fragment.
    const auto unfragmented = [](const std::string& text) { return text.substr(0, text.find('#')); };
    return !host_b && unfragmented(a) == unfragmented(b);
  }
  const auto path = [](GUri* uri) {
    const std::string text = g_uri_get_path(uri);
    return text.empty() ? std::string("/") : text;
  };
  return g_ascii_strcasecmp(host_a, host_b) == 0 && effective_port(ua, scheme) == effective_port(ub, scheme) &&
         path(ua) == path(ub);
}

bool same_origin(const std::string& a, const std::string& b) {
  const std::string scheme = lower_scheme(a);
  if (!is_web(scheme) || scheme != lower_scheme(b)) return false;
  g_autoptr(GUri) ua = g_uri_parse(a.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  g_autoptr(GUri) ub = g_uri_parse(b.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!ua || !ub) return false;
  const char* host_a = g_uri_get_host(ua);
  const char* host_b = g_uri_get_host(ub);
  return host_a && host_b && *host_a && g_ascii_strcasecmp(host_a, host_b) == 0 &&
         effective_port(ua, scheme) == effective_port(ub, scheme);
}

bool top_frame_may_show(const std::string& own_page, const std::string& target, bool web_pages) {
  if (web_pages && is_web(lower_scheme(target))) return true;
  return !own_page.empty() && same_page(own_page, target);
}

Navigation decide_navigation(const NavigationRequest& request) {
  const std::string scheme = lower_scheme(request.target);
  const bool outside = is_web(scheme) || scheme == "mailto";
  if (request.new_window) return request.by_user && outside ? Navigation::kOpenOutside : Navigation::kRefuse;
  if (top_frame_may_show(request.own_page, request.target, request.web_pages)) return Navigation::kLoad;
  // What a frame inside the page may load: another file of the own server (which serves it inert, in an
  // origin of its own, unless it is one of the program's pages) or a page made of the address itself.
  // WebKit does not tell which frame a navigation is for, so such an address is loaded here and held
  // back once the top frame turns out to be the one going there. A page of any other server is never
  // asked for: no frame of the program's pages shows one. An explicit about:blank is refused: a frame
  // keeps the blank page it starts with, and the top frame would show it before anything could hold it back.
  if (same_origin(request.own_page, request.target) || scheme == "data" || scheme == "blob" ||
      request.target == "about:srcdoc")
    return Navigation::kLoad;
  return request.by_user && outside ? Navigation::kOpenOutside : Navigation::kRefuse;
}

bool opens_outside(const std::string& target) {
  const std::string scheme = lower_scheme(target);
  return is_web(scheme) || scheme == "mailto";
}

}  // namespace rt_gtk
