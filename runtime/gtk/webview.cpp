// Web views (WebKitGTK): one per window, filling it, over one shared web context with persistent storage;
// page-to-program calls bound as window.<name>(...); script evaluation, zoom and WebDriver automation.
//
// A view shows the program's own page, and only that page reaches the program:
// - its top frame stays on the page the program gave it (rt_gadget_set_text). A link to another place
//   opens in the desktop's default program; every other navigation of the top frame (a script's, a
//   dropped link's or file's) is refused, before the page is asked whether it may be left;
// - the handlers behind the bindings live in a script world of their own that exists in the top frame
//   alone; the page's own script world calls them through an event on the top frame's window, which
//   that world's listener takes at once, and gets the answers through a message port that the world
//   hands to the top frame's start-up script at document start, once. A frame inside the page, of any
//   origin, finds no handler and can never get the port, and a message is taken only while the top frame
//   shows the own page;
// - a drop from another program hands WebKit no address but local files' (drops.cpp), so no dropped
//   link navigates or runs as the page.
#include "runtime/gtk/gui_internal.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <webkit2/webkit2.h>

#ifndef RT_APP_VERSION
#define RT_APP_VERSION "0.0.0"
#endif

namespace {

using BoundRoutine = std::function<std::string(const std::string& args_json)>;

struct View;

struct Binding {
  std::string name;
  BoundRoutine routine;
  View* view;
};

// A navigation the view let go on before it was known which frame it was for: held back once the top
// frame's load turns out to be the one going there (then, when the user followed a link, the address
// goes to the default program instead).
struct HeldNavigation {
  std::string target;
  bool open_outside = false;
};

struct View {
  int gadget = -1;
  WebKitWebView* view = nullptr;                // owned by its window
  WebKitUserContentManager* content = nullptr;  // our reference; one per view
  std::map<std::string, std::unique_ptr<Binding>> bindings;
  std::string pending_uri;
  guint pending_source = 0;
  bool web_pages = false;         // RT_WEBVIEW_WEB_PAGES
  std::string own_page;           // the address the program gave the view
  bool showing_own_page = false;  // the page the top frame committed last is the own page
  std::optional<HeldNavigation> held;
  guint pressed_button = 0;  // a button the view saw pressed and not yet released, or 0

  View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  ~View() {
    if (pending_source) g_source_remove(pending_source);
    for (const auto& [name, binding] : bindings) g_signal_handlers_disconnect_by_data(content, binding.get());
    g_signal_handlers_disconnect_by_data(view, this);
    g_object_unref(content);
  }
};

// Process-wide: the options, the shared context and the views. Never destroyed, so nothing depends on
// the order of destruction at exit.
struct Shared {
  std::string data_dir;
  int automation_gadget = -1;
  bool developer_tools = false;
  WebKitWebContext* context = nullptr;
  WebKitSettings* settings = nullptr;
  WebKitSettings* flat_settings = nullptr;  // made on first use
  std::map<int, std::unique_ptr<View>> views;
};
Shared& shared = *new Shared;

View* find(int gadget) {
  const auto it = shared.views.find(gadget);
  return it == shared.views.end() ? nullptr : it->second.get();
}

View* find_by_content(WebKitUserContentManager* content) {
  for (const auto& [gadget, view] : shared.views)
    if (view->content == content) return view.get();
  return nullptr;
}

// ---- Navigation policy ----

void open_outside(const std::string& target) {
  if (!rt_open_uri(target)) g_warning("no program took the address %s", target.c_str());
}

std::string request_uri(WebKitURIRequest* request) {
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

bool may_show(const View& view, const std::string& target) {
  return rt_gtk::top_frame_may_show(view.own_page, target, view.web_pages);
}

// The top frame is going somewhere other than its page: the navigation let go on as if for a frame
// was the top frame's after all. Nothing of it is shown, and a link the user followed goes to the
// default program.
void open_if_followed(View* view, const std::string& target) {
  if (view->held && view->held->open_outside && (target.empty() || view->held->target == target))
    open_outside(view->held->target);
  view->held.reset();
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* view = static_cast<View*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The last word on the top frame: whatever went past the other checks is not shown.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const std::string target = request_uri(webkit_response_policy_decision_get_request(response));
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) {
      if (view->held && view->held->target == target) view->held.reset();  // a frame's page after all
      return FALSE;
    }
    if (may_show(*view, target)) return FALSE;
    webkit_policy_decision_ignore(decision);
    open_if_followed(view, target);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  rt_gtk::NavigationRequest request;
  request.own_page = view->own_page;
  request.target = request_uri(webkit_navigation_action_get_request(action));
  request.new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  // The user's own click or key (a script's click on a link, a drop, a frame's doing are not).
  request.by_user = webkit_navigation_action_is_user_gesture(action);
  request.web_pages = view->web_pages;
  switch (rt_gtk::decide_navigation(request)) {
    case rt_gtk::Navigation::kLoad:
      if (may_show(*view, request.target)) view->held.reset();
      else view->held = HeldNavigation{request.target, request.by_user && rt_gtk::opens_outside(request.target)};
      webkit_policy_decision_use(decision);
      return TRUE;
    case rt_gtk::Navigation::kOpenOutside:
      webkit_policy_decision_ignore(decision);
      open_outside(request.target);
      return TRUE;
    case rt_gtk::Navigation::kRefuse: break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (event == WEBKIT_LOAD_STARTED && view->held) {
    // Only the top frame's loads are told here, and the navigation let go on last was one that the
    // top frame may not follow (the own page's navigation forgets it).
    webkit_web_view_stop_loading(web_view);
    open_if_followed(view, "");
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    const char* uri = webkit_web_view_get_uri(web_view);
    view->showing_own_page =
        !view->web_pages && !view->own_page.empty() && uri && rt_gtk::same_page(view->own_page, uri);
  }
}

// A page that asks before it is left (the editor does) is asked when its top frame is about to go:
// for a navigation that will be held back, the answer is to stay, and the user is never asked.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM || !view->held)
    return FALSE;
  webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  open_if_followed(view, "");
  return TRUE;
}

// A drop-down's list is a menu that takes the pointer while it shows, so the release of the press that
// opened it went to the menu and the page's pointer stayed pressed: its next press came as a move, with
// no "pointerdown" (after a window size was chosen, a press on the timeline's ruler did nothing). The
// view is given that release where the press was, before the list shows, unless it had it already.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  static_cast<View*>(data)->pressed_button = event->button;
  return FALSE;
}

gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (view->pressed_button == event->button) view->pressed_button = 0;
  return FALSE;
}

gboolean on_show_option_menu(WebKitWebView* web_view, WebKitOptionMenu*, GdkEvent* event, GdkRectangle*,
                             gpointer data) {
  auto* view = static_cast<View*>(data);
  if (!event || event->type != GDK_BUTTON_PRESS || !view->pressed_button || event->button.button < 1 ||
      event->button.button > 5)
    return FALSE;
  GdkEvent* release = gdk_event_copy(event);
  release->type = GDK_BUTTON_RELEASE;
  release->button.state |= GDK_BUTTON1_MASK << (release->button.button - 1);
  gtk_widget_event(GTK_WIDGET(web_view), release);
  gdk_event_free(release);
  return FALSE;  // the view shows its list as ever
}

// A page that cannot be shown in the top frame leaves no error page in its place.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* failing_uri, GError*, gpointer data) {
  return !may_show(*static_cast<View*>(data), failing_uri ? failing_uri : "");
}

// ---- The page's way to the program ----

// The page world: a message channel whose one end stays here and whose other end goes to the top frame's
// own script world, and the handlers behind it.
constexpr const char* kChannelEvent = "rt-page-channel";

constexpr const char* kWorldScript = R"JS((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || typeof MessageChannel !== "function") return;
  var channel = new MessageChannel(), port = channel.port1;
  // Names this world's port: a document.open() runs the start scripts again, and a call is this world's
  // only when it comes from the page that holds this port.
  var portName = Math.random().toString(36).slice(2) + Date.now().toString(36);
  var call = function (message) {
    var answer = function (reply) { reply.n = message.n; port.postMessage(reply); };
    var handler = handlers[message.name];
    if (!handler) { answer({error: "nothing is bound as " + message.name}); return; }
    handler.postMessage(message.payload).then(function (result) { answer({result: result}); },
      function (error) { answer({error: String(error && error.message || error)}); });
  };
  port.onmessage = function (event) { call(event.data || {}); };
  // A call comes as an event on the window, which reaches this listener at once with a copy of the
  // message; it is taken (the default prevented) only when the copy could be made.
  window.addEventListener("%EVENT%-call", function (event) {
    var message = null;
    try { message = event.detail; } catch (e) { /* not copyable into this world */ }
    if (!message || typeof message !== "object" || message.port !== portName) return;
    event.stopImmediatePropagation();
    event.preventDefault();
    call(message);
  }, true);
  // Whichever of the two worlds starts second finds the other: the page's asks for the port when it
  // starts, and this one offers it at once. The port goes once, to the page's start-up script, which
  // runs in the same turn as this one, before anything of the document: once taken, or once that turn
  // is over, it is never offered again, whoever asks.
  var stop = function () { window.removeEventListener("%EVENT%-ask", offer, true); };
  var offer = function () {
    if (!window.dispatchEvent(new MessageEvent("%EVENT%", {data: portName, ports: [channel.port2], cancelable: true})))
      stop();
  };
  window.addEventListener("%EVENT%-ask", offer, true);
  setTimeout(stop, 0);
  offer();
})();
)JS";

// The page's end: window.__rtPost(name, payload) -> promise of the handler's answer. A call goes to the
// handlers' world as an event, so it leaves at once even while the page stays busy (a port's message
// makes a round trip through another process and waits for the page's thread at each end), else
// through the port; the answer comes back through the port. Calls made before the port has come are
// kept, copied as they were, and sent once it comes.
constexpr const char* kPageScript = R"JS((function () {
  "use strict";
  if (window.__rtPost) return;
  var port = null, portName = "", queue = [], seq = 0, waiting = new Map();
  // Not taken (a document.open() erased the window's listeners, or the message cannot be copied into
  // the other world): through the port, which throws for a message that cannot be copied.
  var send = function (message) {
    message.port = portName;
    if (window.dispatchEvent(new CustomEvent("%EVENT%-call", {detail: message, cancelable: true})))
      port.postMessage(message);
  };
  var take = function (event) {
    if (port || !event.ports || !event.ports.length) return;
    event.stopImmediatePropagation();
    event.preventDefault();
    port = event.ports[0];
    portName = String(event.data);
    port.onmessage = function (reply) {
      var data = reply.data || {}, entry = waiting.get(data.n);
      if (!entry) return;
      waiting.delete(data.n);
      if ("error" in data) entry.reject(new Error(data.error)); else entry.resolve(data.result);
    };
    queue.splice(0).forEach(send);
  };
  window.addEventListener("%EVENT%", take, true);
  window.dispatchEvent(new Event("%EVENT%-ask"));
  Object.defineProperty(window, "__rtPost", {value: function (name, payload) {
    var message = {n: ++seq, name: String(name), payload: port ? payload : structuredClone(payload)};
    var answer = new Promise(function (resolve, reject) { waiting.set(message.n, {resolve: resolve, reject: reject}); });
    try {
      if (port) send(message); else queue.push(message);
    } catch (error) {
      waiting.delete(message.n);
      throw error;
    }
    return answer;
  }});
})();
)JS";

std::string with_event_name(std::string script) {
  const std::string marker = "%EVENT%";
  for (size_t at = script.find(marker); at != std::string::npos; at = script.find(marker, at))
    script.replace(at, marker.size(), kChannelEvent);
  return script;
}

void add_top_frame_script(WebKitUserContentManager* content, const std::string& source, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer) {
  View* view = find(shared.automation_gadget);
  return view ? view->view : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  const char* name = g_get_prgname();
  webkit_application_info_set_name(info, name && *name ? name : "quorlin_app");
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(RT_APP_VERSION, "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), nullptr);
}

WebKitSettings* new_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, shared.developer_tools);
  // Pages start their media (previews, animations with sound) without waiting for a click.
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  return settings;
}

WebKitWebContext* shared_context() {
  if (shared.context) return shared.context;
  if (shared.data_dir.empty()) {
    shared.context = webkit_web_context_new();
  } else {
    std::string base = shared.data_dir;
    if (base.back() != '/') base += '/';
    // The HTTP cache has a folder per version: library files are cached for good (the hosts mark them
    // immutable), so a new version must not find the previous version's copies.
    const std::string cache = base + "cache/" + RT_APP_VERSION;
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", (base + "data").c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    shared.context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
  }
  if (shared.automation_gadget >= 0) {
    webkit_web_context_set_automation_allowed(shared.context, TRUE);
    g_signal_connect(shared.context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }
  shared.settings = new_settings();
  return shared.context;
}

void on_view_destroyed(GtkWidget*, gpointer data) {
  // The view goes with its window, or through rt_webview_free: either way the gadget is forgotten.
  const int gadget = static_cast<View*>(data)->gadget;
  if (find(gadget) == data) shared.views.erase(gadget);
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* binding = static_cast<Binding*>(data);

  // Copied: the routine may free the view, and with it this binding.
  const BoundRoutine routine = binding->view->showing_own_page ? binding->routine : BoundRoutine();
  g_autofree char* json = jsc_value_to_json(value, 0);
  const std::string result = routine ? routine(json ? json : "[]") : std::string();
  g_autoptr(JSCValue) answer = jsc_value_new_string(jsc_value_get_context(value), result.c_str());
  webkit_script_message_reply_return_value(reply, answer);
  return TRUE;
}

bool is_script_name(const std::string& name) {
  if (name.empty() || g_ascii_isdigit(name[0])) return false;
  for (const char c : name)
    if (!g_ascii_isalnum(c) && c != '_' && c != '$') return false;
  return true;
}

}  // namespace

void rt_webview_set_data_dir(const std::string& folder) { shared.data_dir = folder; }

void rt_webview_enable_developer_tools(bool enabled) {
  if (!shared.context) shared.developer_tools = enabled;  // settings are made with the context
}

void rt_webview_allow_automation(int gadget) {
  if (!shared.context) shared.automation_gadget = gadget;  // the context decides once, when it is made
}

bool rt_webview_create(int gadget, int window, RtWebViewPages pages) {
  GtkWindow* parent = rt_gtk::window_widget(window);
  if (gadget < 0 || !parent) return false;
  rt_webview_free(gadget);
  if (gtk_bin_get_child(GTK_BIN(parent))) return false;  // one view fills one window

  WebKitWebContext* context = shared_context();
  auto view = std::make_unique<View>();
  view->gadget = gadget;
  view->content = webkit_user_content_manager_new();
  // In an automation run every view can be driven (a test switches to the preview's), while the
  // automation session is handed the view named at rt_webview_allow_automation.
  const gboolean automated = shared.automation_gadget >= 0;
  view->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", shared.settings,
                                            "user-content-manager", view->content, "is-controlled-by-automation",
                                            automated, nullptr));
  view->web_pages = pages == RT_WEBVIEW_WEB_PAGES;
  g_signal_connect(view->view, "destroy", G_CALLBACK(on_view_destroyed), view.get());
  g_signal_connect(view->view, "decide-policy", G_CALLBACK(on_decide_policy), view.get());
  g_signal_connect(view->view, "load-changed", G_CALLBACK(on_load_changed), view.get());
  g_signal_connect(view->view, "load-failed", G_CALLBACK(on_load_failed), view.get());
  g_signal_connect(view->view, "script-dialog", G_CALLBACK(on_script_dialog), view.get());
  g_signal_connect(view->view, "button-press-event", G_CALLBACK(on_button_press), view.get());
  g_signal_connect(view->view, "button-release-event", G_CALLBACK(on_button_release), view.get());
  g_signal_connect(view->view, "show-option-menu", G_CALLBACK(on_show_option_menu), view.get());
  rt_gtk::guard_drops(GTK_WIDGET(view->view));
  if (!view->web_pages) {
    add_top_frame_script(view->content, with_event_name(kWorldScript), rt_gtk::kPageWorld);
    add_top_frame_script(view->content, with_event_name(kPageScript), nullptr);
  }
  gtk_container_add(GTK_CONTAINER(parent), GTK_WIDGET(view->view));
  gtk_widget_show(GTK_WIDGET(view->view));
  shared.views[gadget] = std::move(view);
  return true;
}

bool rt_gl_is_software(const std::string& dev) {
  const auto asked = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::string_view(value) != "0" && std::string_view(value) != "false";
  };
  if (asked("LIBGL_ALWAYS_SOFTWARE")) return true;
  if (const char* driver = std::getenv("GALLIUM_DRIVER");
      driver && (std::string_view(driver) == "llvmpipe" || std::string_view(driver) == "softpipe"))
    return true;
  if (access((dev + "/nvidiactl").c_str(), R_OK | W_OK) == 0) return false;
  DIR* dri = opendir((dev + "/dri").c_str());
  if (!dri) return true;
  bool render_node = false;
  while (const dirent* entry = readdir(dri)) {
    if (std::string_view(entry->d_name).starts_with("renderD") &&
        access((dev + "/dri/" + entry->d_name).c_str(), R_OK | W_OK) == 0) {
      render_node = true;
      break;
    }
  }
  closedir(dri);
  return !render_node;
}

bool rt_webview_set_flat_painting(int gadget, bool flat) {
  View* view = find(gadget);
  if (!view) return false;
  if (flat && !shared.flat_settings) {
    shared.flat_settings = new_settings();
    webkit_settings_set_hardware_acceleration_policy(shared.flat_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  webkit_web_view_set_settings(view->view, flat ? shared.flat_settings : shared.settings);
  return true;
}

void rt_webview_free(int gadget) {
  // Destroying the widget runs on_view_destroyed, which drops the record.
  if (View* view = find(gadget)) gtk_widget_destroy(GTK_WIDGET(view->view));
}

void rt_gadget_set_text(int gadget, const std::string& url) {
  View* view = find(gadget);
  if (!view) return;
  // Loaded when the main loop next runs, so bindings made later in the same turn are in place before
  // the page's first script. From now on this is the view's own page.
  view->own_page = url;
  view->pending_uri = url;
  if (view->pending_source) return;
  view->pending_source = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* view = static_cast<View*>(data);
        view->pending_source = 0;
        webkit_web_view_load_uri(view->view, view->pending_uri.c_str());
        return G_SOURCE_REMOVE;
      },
      view, nullptr);
}

void rt_gadget_set_focus(int gadget) {
  if (View* view = find(gadget)) gtk_widget_grab_focus(GTK_WIDGET(view->view));
}

void rt_gadget_resize(int, int, int, int, int) {
  // A view fills its window, so the window's container already gives it the window's inner size.
}

bool rt_webview_bind_callback(int gadget, const std::string& name, BoundRoutine routine) {
  View* view = find(gadget);
  if (!view || view->web_pages || !is_script_name(name)) return false;
  if (const auto it = view->bindings.find(name); it != view->bindings.end()) {
    it->second->routine = std::move(routine);
    return true;
  }
  if (!rt_gtk::register_page_handler(view->content, name)) return false;
  auto binding = std::make_unique<Binding>(Binding{name, std::move(routine), view});
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(view->content, signal.c_str(), G_CALLBACK(on_script_message), binding.get());
  add_top_frame_script(view->content,
                       "(function (post) { window." + name + " = function () { return post('" + name +
                           "', Array.prototype.slice.call(arguments)); }; })(window.__rtPost);",
                       nullptr);
  view->bindings[name] = std::move(binding);
  return true;
}

bool rt_webview_add_start_script(int gadget, const std::string& source) {
  View* view = find(gadget);
  if (!view) return false;
  add_top_frame_script(view->content, source, nullptr);
  return true;
}

void rt_webview_eval_script(int gadget, const std::string& script) {
  if (View* view = find(gadget))
    webkit_web_view_evaluate_javascript(view->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

double rt_webview_zoom_get(int gadget) {
  View* view = find(gadget);
  return view ? webkit_web_view_get_zoom_level(view->view) : 0.0;
}

bool rt_webview_zoom_set(int gadget, double factor) {
  View* view = find(gadget);
  if (!view || !(factor > 0)) return false;
  webkit_web_view_set_zoom_level(view->view, factor);
  return true;
}

namespace rt_gtk {

WebKitWebView* web_view(int gadget) {
  View* view = find(gadget);
  return view ? view->view : nullptr;
}

WebKitUserContentManager* user_content(int gadget) {
  View* view = find(gadget);
  return view ? view->content : nullptr;
}

bool register_page_handler(WebKitUserContentManager* content, const std::string& name) {
  return webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), kPageWorld);
}

bool message_from_own_page(WebKitUserContentManager* content) {
  const View* view = find_by_content(content);
  return view && view->showing_own_page;
}

bool load_own_html(int gadget, const std::string& html, const std::string& base_uri) {
  View* view = find(gadget);
  if (!view) return false;
  view->own_page = base_uri;
  webkit_web_view_load_html(view->view, html.c_str(), base_uri.c_str());
  return true;
}

}  // namespace rt_gtk

namespace {

void set_window_system_background(GtkWidget* top) {
  const auto* colour = static_cast<const GdkRGBA*>(g_object_get_data(G_OBJECT(top), "rt-background-rgba"));
  GdkWindow* window = gtk_widget_get_window(top);
  if (!colour || !window) return;
  // The only way GTK 3 offers to set it; what replaced it (drawing in "draw") comes too late for this.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(window, colour);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace

void rt_webview_set_background_color(int gadget, uint32_t rgb) {
  View* view = find(gadget);
  if (!view) return;
  const GdkRGBA colour = {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1.0};
  webkit_web_view_set_background_color(view->view, &colour);
  // The window paints its own theme background around and under the view until the view has drawn.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view->view));
  if (!GTK_IS_WINDOW(top)) return;
  auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(top), "rt-background"));
  if (!provider) {
    provider = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(top), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(top), "rt-background", provider, g_object_unref);
  }
  char css[64];
  std::snprintf(css, sizeof css, "window { background-color: #%06x; }", static_cast<unsigned>(rgb & 0xffffff));
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  // Before GTK draws anything at all, the window system fills a newly shown window with the window's own
  // background: without one, what lay beneath shows (black on a bare X server).
  auto* kept = static_cast<GdkRGBA*>(g_object_get_data(G_OBJECT(top), "rt-background-rgba"));
  if (!kept) {
    kept = g_new(GdkRGBA, 1);
    g_object_set_data_full(G_OBJECT(top), "rt-background-rgba", kept, g_free);
    g_signal_connect(top, "realize",
                     G_CALLBACK(+[](GtkWidget* widget, gpointer) { set_window_system_background(widget); }), nullptr);
  }
  *kept = colour;
  if (gtk_widget_get_realized(top)) set_window_system_background(top);
}

void rt_webview_set_transparent_background(int gadget) {
  if (View* view = find(gadget)) {
    const GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view->view, &clear);
  }
}
