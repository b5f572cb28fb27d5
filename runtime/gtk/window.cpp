// Top-level windows named by the caller's numbers, their timers and keyboard shortcuts.
#include "runtime/gtk/gui_internal.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace {

// User data of one timer source and one shortcut closure.
struct TimerTick {
  // Windows are carried by number, not by pointer, so a tick holds nothing that could dangle when
  // its window's record is deleted.
  int window;
  int id;
};
struct Shortcut {
  int window;
  int event_number;
};

// One open window and everything that must end with it. Signal handlers and the settle timer hold
// the raw address of this record, so it has to stay at one address from rt_window_open until its
// destructor runs.
struct TopWindow {
  int number = -1;
  GtkWidget* widget = nullptr;  // the toplevel; destroyed with this record
  GtkAccelGroup* accel = nullptr;
  std::map<int, guint> timers;  // timer id -> GLib source id
  int last_width = 0;           // inner size last reported by a size event
  int last_height = 0;
  std::function<void()> settled;  // rt_window_on_settled
  int settle_ms = 0;
  // 0 means that no settle timer is pending; any other value is a live source that the destructor
  // or on_configure may remove.
  guint settle_source = 0;
  bool settle_connected = false;

  TopWindow() = default;
  // Copying is barred because a copy would remove the same sources and destroy the same widget a
  // second time.
  TopWindow(const TopWindow&) = delete;
  TopWindow& operator=(const TopWindow&) = delete;
  ~TopWindow() {
    // Removing a source also runs its destroy function, which deletes the TimerTick. The settle
    // source has this record as its data, so it must be gone before the record is.
    for (const auto& [id, source] : timers) g_source_remove(source);
    if (settle_source) g_source_remove(settle_source);
    // Queued ticks name only the window number; left in the queue, they would reach the next
    // window opened under that number.
    rt_gtk::drop_timer_ticks(number, -1);
    if (widget) {
      // The handlers go before the widget is destroyed, so that none of them runs on a
      // half-destroyed record. The match is by data pointer, so a handler connected with other
      // data would not be caught here.
      g_signal_handlers_disconnect_by_data(widget, this);
      gtk_widget_destroy(widget);  // also destroys the web view inside, which forgets its gadget
    }
    // Drops the reference from gtk_accel_group_new; the window held its own while it existed.
    if (accel) g_object_unref(accel);
  }
};

// Lives for the whole process, so nothing depends on the order of destruction at exit.
std::map<int, std::unique_ptr<TopWindow>>& windows = *new std::map<int, std::unique_ptr<TopWindow>>;

// Null for a number that is not open, which the functions below turn into a no-op or a neutral
// result. The pointer is good only until that window is closed or its number is reopened.
TopWindow* find(int number) {
  const auto it = windows.find(number);
  return it == windows.end() ? nullptr : it->second.get();
}

// gtk_window_resize sets the client size; a fixed-size window also needs the request, or GTK shrinks it
// to its content.
void apply_inner_size(GtkWidget* widget, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Reads the resizable property, so rt_window_open has to set that before it calls here.
  if (!gtk_window_get_resizable(GTK_WINDOW(widget))) gtk_widget_set_size_request(widget, width, height);
  gtk_window_resize(GTK_WINDOW(widget), width, height);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  // The close button only asks; the program decides whether the window goes.
  rt_gtk::raise_event({RT_EVENT_CLOSE, static_cast<TopWindow*>(data)->number, 0});
  // TRUE stops GTK's default handler, which would destroy the widget while the record still points
  // to it.
  return TRUE;
}

void on_size_allocate(GtkWidget* widget, GdkRectangle*, gpointer data) {
  auto* window = static_cast<TopWindow*>(data);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  // GTK also allocates when only the content changed. Without this comparison each such pass would
  // raise a size event.
  if (width == window->last_width && height == window->last_height) return;
  window->last_width = width;
  window->last_height = height;
  rt_gtk::raise_event({RT_EVENT_SIZE, window->number, 0});
}

// Without RT_WINDOW_MINMAX the window manager is asked (Motif hints) to offer no minimise or maximise.
void on_realize_without_minmax(GtkWidget* widget, gpointer) {
  // Together with GDK_FUNC_ALL the other bits are read as exceptions, so this means every function
  // but minimise and maximise. The hint needs the GdkWindow, which is why it waits for the realize
  // signal.
  gdk_window_set_functions(gtk_widget_get_window(widget),
                           static_cast<GdkWMFunction>(GDK_FUNC_ALL | GDK_FUNC_MINIMIZE | GDK_FUNC_MAXIMIZE));
}

gboolean on_timer(gpointer data) {
  const auto* tick = static_cast<TimerTick*>(data);
  // A tick is skipped while an earlier one of the same timer is still queued. With a 10 ms timer
  // and a program busy for 100 ms, one event waits at the end instead of about ten.
  if (!rt_gtk::timer_tick_queued(tick->window, tick->id)) rt_gtk::raise_event({RT_EVENT_TIMER, tick->window, tick->id});
  return G_SOURCE_CONTINUE;
}

gboolean on_shortcut(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
  const auto* shortcut = static_cast<Shortcut*>(data);
  rt_gtk::raise_event({RT_EVENT_MENU, shortcut->window, shortcut->event_number});
  // TRUE marks the key as handled, so it does not go on to the focused widget.
  return TRUE;
}

// Accepts GTK's own form ("<Control>F5") and the "Ctrl+Shift+R" form.
std::string gtk_accelerator_text(std::string_view text) {
  // Text with a '<' is taken as GTK's form, and a single character cannot hold a modifier; both
  // are returned unchanged.
  if (text.find('<') != std::string_view::npos || text.size() < 2) return std::string(text);
  std::string result;
  size_t start = 0;
  // "Ctrl+Shift+R" has its first plus at 4, giving "ctrl", and the next at 10, giving "shift";
  // start is then 11 and the rest is "R", so the result is "<Control><Shift>R". Searching one past
  // the start keeps a plus in first place from being read as a separator. An unknown modifier
  // gives back the whole text as it came.
  for (size_t plus = text.find('+', 1); plus != std::string_view::npos; plus = text.find('+', start + 1)) {
    std::string modifier(text.substr(start, plus - start));
    for (char& c : modifier) c = g_ascii_tolower(c);
    if (modifier == "ctrl" || modifier == "control") result += "<Control>";
    else if (modifier == "shift") result += "<Shift>";
    else if (modifier == "alt") result += "<Alt>";
    else if (modifier == "super") result += "<Super>";
    else return std::string(text);
    start = plus + 1;
  }
  // What follows the last separator is the key itself and keeps its case. A plain name such as
  // "Escape" skips the loop and comes out whole.
  return result + std::string(text.substr(start));
}

}  // namespace

namespace rt_gtk {

GtkWindow* window_widget(int number) {
  TopWindow* window = find(number);
  return window ? GTK_WINDOW(window->widget) : nullptr;
}

// A hidden main window gives no parent, so that a dialog is not tied to a window the user cannot
// see.
GtkWindow* dialog_parent() {
  GtkWindow* main = window_widget(0);
  return main && gtk_widget_get_visible(GTK_WIDGET(main)) ? main : nullptr;
}

}  // namespace rt_gtk

bool rt_window_open(int number, int x, int y, int inner_width, int inner_height, const std::string& title,
                    unsigned flags, int owner) {
  // Negative numbers are refused; -1 stands for no window in an event and for no owner here.
  if (number < 0) return false;
  // Opening a number in use replaces that window, timers and shortcuts included. As this comes
  // before the owner lookup, a window that names its own number as owner gets none.
  rt_window_close(number);

  auto window = std::make_unique<TopWindow>();
  window->number = number;
  window->widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(window->widget);
  gtk_window_set_title(gtk_window, title.c_str());
  gtk_window_set_resizable(gtk_window, (flags & RT_WINDOW_SIZEABLE) != 0);
  if (flags & RT_WINDOW_BORDERLESS) gtk_window_set_decorated(gtk_window, FALSE);
  apply_inner_size(window->widget, inner_width, inner_height);
  // Records the starting size, so that a first allocation of the same size raises no size event.
  gtk_window_get_size(gtk_window, &window->last_width, &window->last_height);

  // An owner that is not open counts as none: centring then falls back from the parent to the
  // screen.
  GtkWindow* owner_window = owner >= 0 ? rt_gtk::window_widget(owner) : nullptr;
  if (owner_window) gtk_window_set_transient_for(gtk_window, owner_window);
  if (flags & RT_WINDOW_TOOL) gtk_window_set_type_hint(gtk_window, GDK_WINDOW_TYPE_HINT_UTILITY);
  if (flags & RT_WINDOW_CENTERED)
    gtk_window_set_position(gtk_window, owner_window ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  else gtk_window_move(gtk_window, x, y);

  g_signal_connect(window->widget, "delete-event", G_CALLBACK(on_delete), window.get());
  // Connected after the default handler, so the window has taken its new allocation when the size
  // is read.
  g_signal_connect_after(window->widget, "size-allocate", G_CALLBACK(on_size_allocate), window.get());
  // The tool flag wins over RT_WINDOW_MINMAX. The handler must be in place before the show below,
  // because showing a toplevel realizes it.
  if (!(flags & RT_WINDOW_MINMAX) || (flags & RT_WINDOW_TOOL))
    g_signal_connect(window->widget, "realize", G_CALLBACK(on_realize_without_minmax), window.get());

  if (!(flags & RT_WINDOW_INVISIBLE)) gtk_widget_show(window->widget);
  // Moving the unique_ptr leaves the record where it is, so the pointers given to the signals stay
  // right.
  windows[number] = std::move(window);
  return true;
}

void rt_window_close(int number) {
  // Unlinked first: destroying the widget runs handlers that may look the number up again.
  const auto it = windows.find(number);
  // Closing a number that is not open does nothing; rt_window_open relies on this.
  if (it == windows.end()) return;
  // The local owner keeps the record alive past the erase; its destructor does the real closing
  // when the function returns, with the number already free.
  std::unique_ptr<TopWindow> window = std::move(it->second);
  windows.erase(it);
}

bool rt_window_exists(int number) { return find(number) != nullptr; }

void rt_window_resize(int number, int x, int y, int inner_width, int inner_height) {
  TopWindow* window = find(number);
  if (!window) return;
  GtkWindow* gtk_window = GTK_WINDOW(window->widget);
  // An explicit position replaces the centring requested at opening.
  gtk_window_set_position(gtk_window, GTK_WIN_POS_NONE);
  gtk_window_move(gtk_window, x, y);
  apply_inner_size(window->widget, inner_width, inner_height);
}

// 0 for a window that does not exist, which cannot be told from a window at the left edge. The
// same holds for the three getters below.
int rt_window_x(int number) {
  int x = 0, y = 0;
  if (TopWindow* window = find(number)) gtk_window_get_position(GTK_WINDOW(window->widget), &x, &y);
  return x;
}

int rt_window_y(int number) {
  int x = 0, y = 0;
  if (TopWindow* window = find(number)) gtk_window_get_position(GTK_WINDOW(window->widget), &x, &y);
  return y;
}

int rt_window_inner_width(int number) {
  int width = 0, height = 0;
  if (TopWindow* window = find(number)) gtk_window_get_size(GTK_WINDOW(window->widget), &width, &height);
  return width;
}

int rt_window_inner_height(int number) {
  int width = 0, height = 0;
  if (TopWindow* window = find(number)) gtk_window_get_size(GTK_WINDOW(window->widget), &width, &height);
  return height;
}

void rt_window_hide(int number, bool hide) {
  TopWindow* window = find(number);
  if (!window) return;
  if (hide) gtk_widget_hide(window->widget);
  else gtk_widget_show(window->widget);
}

// Tells whether the window is shown, not whether it can be seen: a minimised window still counts
// as visible.
bool rt_window_visible(int number) {
  TopWindow* window = find(number);
  return window && gtk_widget_get_visible(window->widget);
}

void rt_window_activate(int number) {
  TopWindow* window = find(number);
  if (!window) return;
  GtkWindow* gtk_window = GTK_WINDOW(window->widget);
  gtk_window_deiconify(gtk_window);
  guint32 timestamp = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  // A request from another instance comes without a user event; the server time lets the window
  // manager's focus-stealing prevention accept it.
  GdkWindow* gdk_window = gtk_widget_get_window(window->widget);
  // Checked at run time as well, since a GTK built with X11 support may be running on another
  // backend. Before the window is realized there is no GdkWindow to ask, and GDK_CURRENT_TIME
  // stays.
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) timestamp = gdk_x11_get_server_time(gdk_window);
#endif
  // Presenting also shows a hidden window.
  gtk_window_present_with_time(gtk_window, timestamp);
}

void rt_window_set_title(int number, const std::string& title) {
  if (TopWindow* window = find(number)) gtk_window_set_title(GTK_WINDOW(window->widget), title.c_str());
}

void rt_window_set_size_limits(int number, int min_width, int min_height, int max_width, int max_height) {
  TopWindow* window = find(number);
  if (!window) return;
  // Crossed limits: the maximum wins.
  GdkGeometry hints{};
  // The maximum is settled first because std::clamp needs a lower bound no greater than the upper
  // one. A minimum of 800 with a maximum of 600 becomes 600, and a minimum of 0 becomes 1.
  hints.max_width = std::max(max_width, 1);
  hints.max_height = std::max(max_height, 1);
  hints.min_width = std::clamp(min_width, 1, hints.max_width);
  hints.min_height = std::clamp(min_height, 1, hints.max_height);
  gtk_window_set_geometry_hints(GTK_WINDOW(window->widget), nullptr, &hints,
                                static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void rt_window_add_shortcut(int number, const std::string& accelerator, int event_number) {
  TopWindow* window = find(number);
  if (!window) return;
  guint key = 0;
  GdkModifierType modifiers{};
  gtk_accelerator_parse(gtk_accelerator_text(accelerator).c_str(), &key, &modifiers);
  // GTK reports text it cannot parse as key 0; such a shortcut is dropped without a message.
  if (key == 0) return;
  // Keys GTK does not take as accelerators (Tab alone, for one) stay with the focused widget, the page.
  if (!window->accel) {
    window->accel = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window->widget), window->accel);
  }
  // Disconnecting also releases the old closure, and its Shortcut with it.
  gtk_accel_group_disconnect_key(window->accel, key, modifiers);  // the same keys again: the new number wins
  // The closure owns the Shortcut and deletes it when it is finalized. The accelerator group takes
  // over the closure's floating reference, so nothing has to be released here.
  GClosure* closure = g_cclosure_new(G_CALLBACK(on_shortcut), new Shortcut{number, event_number},
                                     [](gpointer data, GClosure*) { delete static_cast<Shortcut*>(data); });
  gtk_accel_group_connect(window->accel, key, modifiers, GTK_ACCEL_VISIBLE, closure);
}

void rt_window_add_timer(int number, int id, int milliseconds) {
  TopWindow* window = find(number);
  if (!window) return;
  // The old source has to go first: once its id is overwritten below, it would go on ticking with
  // no way to remove it.
  if (const auto it = window->timers.find(id); it != window->timers.end()) g_source_remove(it->second);
  // GLib owns the TimerTick and deletes it when the source is removed. Delays below 1 ms count as
  // 1, which also keeps a negative value from becoming a huge unsigned one.
  window->timers[id] =
      g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::max(milliseconds, 1)), on_timer,
                         new TimerTick{number, id}, [](gpointer data) { delete static_cast<TimerTick*>(data); });
}

void rt_window_remove_timer(int number, int id) {
  TopWindow* window = find(number);
  if (!window) return;
  if (const auto it = window->timers.find(id); it != window->timers.end()) {
    g_source_remove(it->second);
    window->timers.erase(it);
  }
  // Runs even when no such timer is active, so ticks left in the queue under this id are cleared
  // too.
  rt_gtk::drop_timer_ticks(number, id);
}

bool rt_window_set_icons(int number, const std::vector<std::string>& image_files) {
  TopWindow* window = find(number);
  if (!window) return false;
  GList* icons = nullptr;
  for (const std::string& bytes : image_files) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const bool read =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    // Close comes first in the condition so that it runs even after a failed write: a loader must
    // be closed before its last reference is dropped.
    if (gdk_pixbuf_loader_close(loader, nullptr) && read) {
      // The pixbuf belongs to the loader, so the list takes its own reference before the loader is
      // released.
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) icons = g_list_append(icons, g_object_ref(icon));
    }
    g_object_unref(loader);
  }
  if (!icons) return false;
  gtk_window_set_icon_list(GTK_WINDOW(window->widget), icons);
  // The window holds its own references to the icons, so the list and the ones taken above can go.
  g_list_free_full(icons, g_object_unref);
  return true;
}

void rt_window_minimize(int number) {
  if (TopWindow* window = find(number)) gtk_window_iconify(GTK_WINDOW(window->widget));
}

bool rt_window_maximized(int number) {
  TopWindow* window = find(number);
  return window && gtk_window_is_maximized(GTK_WINDOW(window->widget));
}

void rt_window_set_maximized(int number, bool maximized) {
  TopWindow* window = find(number);
  if (!window) return;
  if (maximized) gtk_window_maximize(GTK_WINDOW(window->widget));
  else gtk_window_unmaximize(GTK_WINDOW(window->widget));
}

namespace {

// Gives the pointer in root window coordinates, as the drag calls below expect. On false, x and y
// are left as they were.
bool pointer_root_position(GtkWidget* widget, int& x, int& y) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return true;
}

}  // namespace

void rt_window_begin_move(int number) {
  TopWindow* window = find(number);
  int x = 0, y = 0;
  if (window && pointer_root_position(window->widget, x, y))
    gtk_window_begin_move_drag(GTK_WINDOW(window->widget), 1, x, y, GDK_CURRENT_TIME);
}

void rt_window_begin_resize(int number, RtWindowEdge edge) {
  // Indexed by RtWindowEdge, so both orders must match: RT_EDGE_TOP_LEFT is 4 and finds
  // GDK_WINDOW_EDGE_NORTH_WEST. A change to the enum needs the same change here.
  static constexpr GdkWindowEdge kEdges[] = {
      GDK_WINDOW_EDGE_NORTH,      GDK_WINDOW_EDGE_SOUTH,      GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_EAST,
      GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH_EAST};
  TopWindow* window = find(number);
  int x = 0, y = 0;
  // The range check guards the table index against a number cast to the enum.
  if (window && edge >= RT_EDGE_TOP && edge <= RT_EDGE_BOTTOM_RIGHT && pointer_root_position(window->widget, x, y))
    gtk_window_begin_resize_drag(GTK_WINDOW(window->widget), kEdges[edge], 1, x, y, GDK_CURRENT_TIME);
}

bool rt_keyboard_shift_ctrl_alt_held() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  const guint state = gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(display));
  const guint all = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK;
  // All three bits must be set; further ones, such as Caps Lock, do not matter.
  return (state & all) == all;
}

namespace {

gboolean on_settle_timeout(gpointer data) {
  auto* window = static_cast<TopWindow*>(data);
  // Cleared before the routine runs, because this source ends with this call. The routine may
  // close the window, and the destructor must then not remove the source; for the same reason the
  // record is not touched after the call.
  window->settle_source = 0;
  // A copy: the routine may replace itself.
  if (const std::function<void()> routine = window->settled) routine();
  return G_SOURCE_REMOVE;
}

// Each move or size change restarts the wait. With 200 ms and changes at 0, 50 and 120 ms, the
// routine runs once, at about 320 ms.
gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<TopWindow*>(data);
  if (window->settle_source) g_source_remove(window->settle_source);
  window->settle_source =
      window->settled ? g_timeout_add(static_cast<guint>(window->settle_ms), on_settle_timeout, window) : 0;
  // FALSE lets GTK's own handling of the event go on, which its resizing depends on.
  return FALSE;
}

}  // namespace

void rt_window_set_shape(int number, const std::vector<RtRect>& rects) {
  TopWindow* window = find(number);
  if (!window) return;
  // Creates the GdkWindow without showing it, so that a hidden window can be shaped.
  gtk_widget_realize(window->widget);
  GdkWindow* gdk_window = gtk_widget_get_window(window->widget);
  if (!gdk_window) return;
  const int scale = std::max(1, gdk_window_get_scale_factor(gdk_window));
  std::vector<cairo_rectangle_int_t> logical;
  logical.reserve(rects.size());
  for (const RtRect& r : rects) {
    if (r.width <= 0 || r.height <= 0) continue;
    // A device pixel that a logical one covers in part keeps the whole logical pixel.
    const int x0 = static_cast<int>(std::floor(double(r.x) / scale)),
              y0 = static_cast<int>(std::floor(double(r.y) / scale));
    // At scale 2, a rectangle with x 3 and width 4 covers device pixels 3 to 7: x0 is floor(1.5) =
    // 1 and x1 is ceil(3.5) = 4, so it becomes 3 logical pixels wide.
    const int x1 = static_cast<int>(std::ceil(double(r.x + r.width) / scale));
    const int y1 = static_cast<int>(std::ceil(double(r.y + r.height) / scale));
    logical.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  // One region built from every rectangle at once (overlaps are united).
  cairo_region_t* region = cairo_region_create_rectangles(logical.data(), static_cast<int>(logical.size()));
  // An empty region hides everything, whereas a null one would remove the shape. Drawing and
  // pointer input are shaped separately, so both calls are needed for clicks to pass through where
  // nothing shows.
  gdk_window_shape_combine_region(gdk_window, region, 0, 0);
  gdk_window_input_shape_combine_region(gdk_window, region, 0, 0);
  cairo_region_destroy(region);
}

int rt_window_scale_factor(int number) {
  TopWindow* window = find(number);
  return window ? std::max(1, gtk_widget_get_scale_factor(window->widget)) : 1;
}

void rt_window_set_translucent(int number) {
  TopWindow* window = find(number);
  if (!window) return;
  GdkScreen* screen = gtk_widget_get_screen(window->widget);
  if (GdkVisual* visual = screen ? gdk_screen_get_rgba_visual(screen) : nullptr) {
    // The visual is fixed when the window is realized. That happens in rt_window_open unless
    // RT_WINDOW_INVISIBLE is given, and in rt_window_set_shape, so this call has to come before
    // either of them realizes the window.
    gtk_widget_set_visual(window->widget, visual);
    // Keeps GTK from painting the theme's background over the transparent area.
    gtk_widget_set_app_paintable(window->widget, TRUE);
  }
}

void rt_window_on_settled(int number, int quiet_ms, std::function<void()> routine) {
  TopWindow* window = find(number);
  if (!window) return;
  // A timer already running keeps its old delay but calls whatever routine is stored when it ends;
  // if that is empty, nothing is called.
  window->settled = std::move(routine);
  window->settle_ms = std::max(1, quiet_ms);
  // The signal is connected once per window; later calls only swap the routine and the delay. A
  // second connection would restart the timer twice for each event.
  if (!window->settle_connected) {
    g_signal_connect(window->widget, "configure-event", G_CALLBACK(on_configure), window);
    window->settle_connected = true;
  }
}
