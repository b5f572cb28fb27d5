// Start of the GTK layer and the screen.
#include "runtime/gtk/gui_internal.h"

#include <gdk/gdkx.h>

#include <clocale>
#include <string_view>

bool rt_gui_init(int* argc, char*** argv) {
  static const bool ready = [&] {
    if (!gtk_init_check(argc, argv)) return false;
    // gtk_init took every category from the user; numbers written as text must keep a decimal point.
    setlocale(LC_NUMERIC, "C");
    return true;
  }();
  return ready;
}

namespace {

GdkMonitor* PrimaryMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  return monitor ? monitor : gdk_display_get_monitor(display, 0);  // plain X servers mark none as primary
}

// A frame around the inner size: borders and a title bar as window managers usually draw them.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

}  // namespace

bool rt_screen_primary_workarea(RtWorkArea& area) {
  GdkMonitor* monitor = PrimaryMonitor();
  if (!monitor) return false;
  GdkRectangle work{};
  gdk_monitor_get_workarea(monitor, &work);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  area.x = work.x * scale;
  area.y = work.y * scale;
  area.width = work.width * scale;
  area.height = work.height * scale;
  bool managed = true;
  GdkScreen* screen = gdk_screen_get_default();
  if (screen && GDK_IS_X11_SCREEN(screen))
    managed = std::string_view(gdk_x11_screen_get_window_manager_name(screen)) != "unknown";
  area.frame_width = managed ? kFrameWidth : 0;
  area.frame_height = managed ? kFrameHeight : 0;
  return area.width > 0 && area.height > 0;
}

bool rt_screen_primary_size(int& width, int& height) {
  GdkMonitor* monitor = PrimaryMonitor();
  if (!monitor) return false;
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  width = geometry.width * scale;
  height = geometry.height * scale;
  return true;
}
