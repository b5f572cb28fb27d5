/*
 * Opens the device preview window, follows its size and closing, and sorts the messages its page
 * posts. The script built here reports when a page starts loading and when it is parsed;
 * on_message turns those reports into page_ready_, which together with open_ tells whether the
 * page can be asked for anything. A replaced or closed preview and a change of page are reported
 * to channel_, which also takes the page's replies. Window events enter through on_event and end
 * in on_size or on_close.
 */
#include "host/preview/device_preview.h"

#include "host/bridge/bridge.h"
#include "host/preview/preview_geometry.h"
#include "common/script.h"
#include "host/core/support.h"
#include "host/bridge/thumbnail.h"

std::string PreviewLoadScript() {
  // `value` is inserted as a JavaScript expression, not as text: String(location.href) is
  // evaluated in the page when the call runs. Only the type is quoted, by JsString.
  const auto say = [](std::string_view type, const char* value) {
    return "window.pb_event({id: 'quorlin', type: " + common::JsString(type) + ", value: " + value + "});";
  };
  // The loading report goes out at once. The loaded report waits for DOMContentLoaded, or follows
  // directly when parsing is already over, because that event would not fire again.
  return "(function () { if (typeof window.pb_event !== 'function') return; " + say(kPreviewLoading, "''") +
         " var loaded = function () { " + say(kPreviewLoaded, "String(location.href)") +
         " };"
         " if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', loaded);"
         " else loaded(); })();";
}

void DevicePreview::open(const std::string& value) {
  int main_x = 0, main_y = 0, main_width = 0, main_height = 0;
  ui_.main_window_frame(main_x, main_y, main_width, main_height);
  const PreviewGeometry g =
      ComputePreviewGeometry(ParsePreviewRequest(value), main_x, main_y, main_width, main_height, ui_.screen_height());
  PreviewWindowSpec spec;
  spec.x = g.x;
  spec.y = g.y;
  spec.width = g.width;
  spec.height = g.height;
  spec.min_width = g.min_width;
  spec.min_height = g.min_height;
  spec.max_width = g.max_width;
  spec.max_height = g.max_height;
  spec.title = PreviewTitle(g.width, g.height, g.taller_than_screen);
  spec.url = page_url_;
  spec.start_script = PreviewLoadScript();
  // A preview that is replaced takes its page along: what was asked of it gets no answer from it.
  if (open_) channel_.preview_page_gone("the preview was replaced before it answered");
  // Cleared before the window opens, so a loaded report that arrives during the call is not wiped
  // out after it.
  page_ready_ = false;
  // The callback holds `this`, so this object must outlive the window's use of it.
  const bool opened = ui_.open_preview_window(spec, [this](const std::string& args) { on_message(args); });
  open_ = opened;
  if (!opened) channel_.preview_closed();
  if (!opened) {
    HostLog("the preview window cannot be opened");
    // The editor page covers itself while a preview is open: uncover it.
    ui_.eval_script(0, common::JsCallIfDefined("window._pbPreviewClosed", {}));
  }
}

void DevicePreview::on_size() {
  if (!ui_.preview_window_exists()) return;
  int width = 0, height = 0;
  ui_.preview_window_size(width, height);
  ui_.set_preview_title(PreviewTitle(width, height, false));
}

void DevicePreview::on_close() {
  ui_.close_preview_window();
  // The close button and Esc may both arrive before the window is gone: the page is told once.
  if (!open_) return;
  // Both flags fall before the notices go out, so preview_open() is already false for whatever the
  // notices reach.
  open_ = false;
  page_ready_ = false;
  channel_.preview_closed();
  ui_.eval_script(0, common::JsCallIfDefined("window._pbPreviewClosed", {}));
}

void DevicePreview::on_message(const std::string& args_json) {
  const auto message = ParseBridgeArguments(args_json);
  if (!message) return;
  if (message->type == kPreviewLoading) {
    page_ready_ = false;
    channel_.preview_page_gone("the preview's page was left before it answered");
  } else if (message->type == kPreviewLoaded) {
    // Only a page of the web, never the empty document a new view starts with.
    page_ready_ = message->value.starts_with("http://") || message->value.starts_with("https://");
    if (page_ready_) channel_.preview_page_ready();
  } else if (message->type == kPreviewSnapshotReply) {
    channel_.answer_snapshot(message->value);
  } else if (message->type == kPreviewEvalReply) {
    channel_.answer_evaluation(message->value);
  } else if (message->type == "save_thumbnail") {
    SaveProjectThumbnail(message->value);
  } else {
    // Every other type is passed on as a native request under the preview's own gadget, which
    // keeps it apart from the editor's requests.
    channel_.handle(kPreviewGadget, message->type, message->value);
  }
}

void DevicePreview::on_event(const RtEvent& event) {
  if (event.window != kPreviewWindow) return;
  if (event.code == RT_EVENT_SIZE) on_size();
  else if (event.code == RT_EVENT_CLOSE || (event.code == RT_EVENT_MENU && event.object == kPreviewWindowEscape))
    on_close();
}
