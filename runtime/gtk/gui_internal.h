// What the GTK files of the runtime share with each other: the window lookup and the event queue.
// Everything runs on the UI thread.
#pragma once
#include "runtime/gui.h"

#include <gtk/gtk.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <webkit2/webkit2.h>

namespace rt_gtk {

// The GtkWindow behind a window number, or nullptr.
GtkWindow* window_widget(int window);
// The window a dialog should stay above: window 0 while it is shown, else none.
GtkWindow* dialog_parent();

// The WebKitWebView and its user-content manager behind a web-view number, or nullptr.
WebKitWebView* web_view(int gadget);
WebKitUserContentManager* user_content(int gadget);

// ---- Where a view's frames may go (navigation.cpp) ----

// The same page: the same scheme, host, port and path, whatever the query and fragment; for an address
// without a host (data:, about:) the same text up to the fragment.
bool same_page(const std::string& a, const std::string& b);
// The same web origin: http or https, the same scheme, host and port.
bool same_origin(const std::string& a, const std::string& b);
// Whether the top frame of a view may show `target`: its own page, or any http(s) page in a view of
// web pages.
bool top_frame_may_show(const std::string& own_page, const std::string& target, bool web_pages);
// An http, https or mailto address: one the desktop's default program takes.
bool opens_outside(const std::string& target);

enum class Navigation { kLoad, kOpenOutside, kRefuse };
struct NavigationRequest {
  std::string own_page;  // the address the program gave the view; "" before it gave one
  std::string target;
  bool new_window = false;  // a link with a target of its own, window.open
  bool by_user = false;     // started by the user's own click or key
  bool web_pages = false;   // a view made with RT_WEBVIEW_WEB_PAGES
};
// The decision taken when a navigation is asked for, before it is known which frame it is for: the
// own page loads; a new window never opens, a link the user followed goes to the default program;
// other addresses of the own page's origin, data and blob addresses and about:srcdoc load (a frame inside
// the page may show them; the top frame is held back when its load turns out to be the one going there);
// every other address is refused, before any request for it is sent.
Navigation decide_navigation(const NavigationRequest& request);

// ---- What a drop from another program hands a view (drops.cpp) ----

// The lines of a dropped address list that name local files ("file:" addresses), each ending in CRLF;
// every other address (http, data, javascript, ...) and every comment is left out.
std::string dropped_local_files(std::string_view uri_list);
// From now on a drop on the view hands WebKit no address but those of local files.
void guard_drops(GtkWidget* view);

// ---- The page's way to the program ----

// Script messages reach the program only from this script world, which exists in the top frame's
// page alone: no frame inside it, whatever its origin, can find a handler.
inline constexpr const char* kPageWorld = "rt-page";
// Registers a handler of the page world (script-message-with-reply-received::name) in the view's
// manager; false when the name is taken.
bool register_page_handler(WebKitUserContentManager* content, const std::string& name);
// Whether a message that arrived through `content` comes from the view's own page: the page the
// top frame has committed is the one the program gave it.
bool message_from_own_page(WebKitUserContentManager* content);
// Loads `html` as the view's own page at `base_uri` (tests stand a page on an origin without a server).
bool load_own_html(int gadget, const std::string& html, const std::string& base_uri);

// The filters of a file-dialog pattern "Label|*.a;*.b|Label 2|*": (label, globs) in order. A label
// without its glob list is dropped.
std::vector<std::pair<std::string, std::vector<std::string>>> parse_file_pattern(const std::string& pattern);

// An event that arises on the UI thread (timer, close button, size, shortcut): runs the routines bound
// to its code at once, then queues it for rt_window_wait_event.
void raise_event(const RtEvent& event);
// True when a tick of this timer already waits in the queue (ticks do not pile up behind a busy loop).
bool timer_tick_queued(int window, int id);
// Drops queued ticks of one timer, or of every timer of the window when id < 0.
void drop_timer_ticks(int window, int id);

// The screen pick's two costly steps (screen_pick.cpp), also timed by bench/screen-pick: the whole screen
// captured once, for reading pixels and ready to paint; and one frame painted with the pointer at (mx, my).
struct ScreenCapture {
  GdkPixbuf* pixbuf = nullptr;
  cairo_surface_t* surface = nullptr;
  int width = 0, height = 0;
};
bool capture_screen(ScreenCapture& capture);  // false (and nothing held) when the screen could not be read
void release_capture(ScreenCapture& capture);
void paint_pick_frame(cairo_t* cr, const ScreenCapture& capture, int mx, int my);

}  // namespace rt_gtk
