// What a drop from another program hands a web view. WebKit follows a dropped address that no element of
// the page takes: it loads it in the top frame, and runs a `javascript:` address as the page itself, with
// no navigation anyone is asked about. So the address never reaches WebKit: before WebKit reads the drop's
// data, a list of addresses keeps only local files (a drop zone of the page takes those; the navigation
// policy refuses them as pages) and a single address is emptied. The text of a link still arrives as text,
// for a field it is dropped on; the page's own drags carry their own data types and pass as they are.
#include "runtime/gtk/gui_internal.h"

#include <string_view>

namespace rt_gtk {

namespace {

bool is_local_file(std::string_view line) {
  constexpr std::string_view kScheme = "file:";
  return line.size() > kScheme.size() && g_ascii_strncasecmp(line.data(), kScheme.data(), kScheme.size()) == 0;
}

// Runs before WebKit's own handler, which is connected after the others. The data it is given belongs
// to GTK, which frees it after the signal: WebKit is handed a filtered copy instead, in an emission of its
// own, and the original emission goes no further.
void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                           guint info, guint time, gpointer) {
  static GtkSelectionData* handing_on = nullptr;
  if (data == handing_on) return;
  g_autofree char* target = gdk_atom_name(gtk_selection_data_get_target(data));
  if (!target) return;
  const std::string_view name = target;
  if (name != "text/uri-list" && name != "_NETSCAPE_URL") return;
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
  const std::string kept =
      name == "text/uri-list" && bytes && length > 0
          ? dropped_local_files(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)))
          : std::string();
  GtkSelectionData* copy = gtk_selection_data_copy(data);
  gtk_selection_data_set(copy, gtk_selection_data_get_data_type(data), 8, reinterpret_cast<const guchar*>(kept.data()),
                         static_cast<gint>(kept.size()));
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  handing_on = copy;
  g_signal_emit_by_name(widget, "drag-data-received", context, x, y, copy, info, time);
  handing_on = nullptr;
  gtk_selection_data_free(copy);
}

}  // namespace

std::string dropped_local_files(std::string_view uri_list) {
  std::string kept;
  while (!uri_list.empty()) {
    const size_t end = uri_list.find('\n');
    std::string_view line = uri_list.substr(0, end);
    uri_list = end == std::string_view::npos ? std::string_view() : uri_list.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!is_local_file(line)) continue;
    kept += line;
    kept += "\r\n";
  }
  return kept;
}

void guard_drops(GtkWidget* view) {
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), nullptr);
}

}  // namespace rt_gtk
