#include "Loader/loader_bridge.h"

#include <nlohmann/json.hpp>

#include "common/base64.h"
#include "common/native_names.h"
#include "common/native_files.h"
#include "common/native_reply.h"
#include "common/script.h"
#include "runtime/text.h"

namespace {

// The relay's refusal is part of the reply protocol that pages know.
constexpr std::string_view kWsCannotStart = "no se pudo iniciar el servidor WS";

// The relay's port of a start request: a number truncated toward zero, a boolean as 0 or 1, anything
// else (a text, nothing) 0; the relay takes a port below 1 as its default.
int RequestedRelayPort(const nlohmann::json& data) {
  const auto it = data.find("port");
  if (it == data.end()) return 0;
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (!it->is_number()) return 0;
  const double port = it->get<double>();
  return port >= 1 && port <= 65535 ? static_cast<int>(port) : (port > 65535 ? 65536 : 0);
}

std::string MemberText(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string ResizeZoneFromOptions(const std::string& options_json) {
  const nlohmann::json options = nlohmann::json::parse(options_json, nullptr, false);
  return MemberText(options.is_array() && !options.empty() ? options[0] : options, "zone");
}

void LoaderBridge::handle(const std::string& args_json) {
  if (busy_) return;
  busy_ = true;
  nlohmann::json args = nlohmann::json::parse(args_json, nullptr, false);
  if (args.is_array() && !args.empty()) {
    const nlohmann::json* message = &args[0];
    // One level of wrapping: the page may pass [message].
    if (message->is_array()) message = message->empty() ? nullptr : &(*message)[0];
    if (message && message->is_object())
      dispatch(MemberText(*message, "id"), MemberText(*message, "type"), MemberText(*message, "value"));
  }
  busy_ = false;
}

void LoaderBridge::dispatch(const std::string& id, const std::string& type, const std::string& value) {
  if (type.starts_with("native_")) {
    native_request(type, value);
  } else if (type == "page_ready") {
    page_ready();
  } else if (type == "transparent_region") {
    // Shown whatever the message held (a page whose shape cannot be read still appears), unless it
    // leaves nothing to show: then the window goes away, as an empty shape alone does not everywhere
    // (a window manager may read an empty shape as none, and show and hand clicks to the whole window).
    if (ui_.apply_transparent_region(value)) ui_.show_window();
    else ui_.hide_window();
  } else if (type == "read_clipboard") {
    ui_.eval_script(0, "window._clipboardText = " + common::JsString(ui_.clipboard_text()) + ";");
  } else if (type == "write_clipboard" || type == "open_external_url") {
    // Native request form: {cbId, data: {text} | {url}}.
    const common::NativeRequest request = common::ParseNativeRequest(value);
    if (type == "write_clipboard") ui_.set_clipboard_text(request.text("text"));
    else if (const std::string url = request.text("url"); !url.empty()) ui_.open_uri(url);
    if (common::IsNativeCallbackId(request.callback_id))
      ui_.eval_script(0, common::NativeDataReply(request.callback_id));
  } else if (type == "zoom") {
    const double factor = rt_string_to_double(value);
    if (factor >= 0.1 && factor <= 10.0) ui_.set_zoom(factor);
  } else if (type == "get_zoom") {
    ui_.eval_script(0, "if(window._onZoomChange)window._onZoomChange(" + rt_string_from_double(ui_.zoom(), 2) + ");");
  } else if (settings_.titlebar) {
    window_request(id, type, value);
  }
}

void LoaderBridge::page_ready() {
  ui_.fit_view();
  if (settings_.transparent) return;  // shown by the first transparent_region
  if (settings_.titlebar)
    ui_.apply_corner_region(settings_.radius_tl, settings_.radius_tr, settings_.radius_br, settings_.radius_bl);
  ui_.show_window();
}

void LoaderBridge::window_request(const std::string& id, const std::string& type, const std::string& value) {
  if (type == "moveWindow") {
    ui_.begin_move();
  } else if (type == "resizeWindow") {
    ui_.begin_resize(ResizeZoneFromOptions(value));
  } else if (type == "closeWindow") {
    ui_.close_window();
  } else if (type == "minimizeWindow") {
    ui_.minimize();
  } else if (type == "maximizeWindow") {
    ui_.toggle_maximize();
  } else if (type == "click" && !id.empty()) {
    if (id == settings_.max_button) ui_.toggle_maximize();
    else if (id == settings_.min_button) ui_.minimize();
    else if (id == settings_.close_button) ui_.close_window();
  }
}

void LoaderBridge::native_request(const std::string& type, const std::string& value) {
  const common::NativeRequest request = common::ParseNativeRequest(value);
  const std::string& id = request.callback_id;
  // The id goes into the reply script: anything but the form pages make is dropped unanswered.
  if (!common::IsNativeCallbackId(id)) return;

  if (type == common::kOpenFileDialog || type == common::kSaveFileDialog) {
    // One dialog waits at a time; the one it replaces is told, so its flow does not wait for ever.
    if (!dialog_.callback_id.empty()) ui_.eval_script(0, common::NativeErrorReply(dialog_.callback_id, "superseded"));
    dialog_ = {id, type == common::kSaveFileDialog, common::DialogPatternFromFilter(request.text("filter")),
               request.text("defaultName")};
    ui_.add_timer(kDialogTimer, 1);
  } else if (type == common::kReadFile) {
    const common::NativeFileRead read = common::ReadFileForPage(request.text("path"));
    ui_.eval_script(
        0, read.error.empty()
               ? common::NativeDataReply(id, {common::ReplyText("content", common::EncodeBase64(read.bytes)),
                                              common::ReplyNumber("size", static_cast<int64_t>(read.bytes.size()))})
               : common::NativeErrorReply(id, read.error));
  } else if (type == common::kWriteFile) {
    const common::NativeFileWrite write = common::WriteFileForPage(request.text("path"), request.text("content"));
    ui_.eval_script(
        0, write.error.empty()
               ? common::NativeDataReply(id, {common::ReplyNumber("bytesWritten", static_cast<int64_t>(write.written))})
               : common::NativeErrorReply(id, write.error));
  } else if (type == common::kWsStart) {
    const int port = relay_ ? relay_->WsServer_Start(RequestedRelayPort(request.data)) : 0;
    ui_.eval_script(0, port > 0 ? common::NativeDataReply(id, {common::ReplyNumber("port", port)})
                                : common::NativeErrorReply(id, kWsCannotStart));
  } else if (type == common::kWsStop) {
    if (relay_) relay_->WsServer_Stop();
    ui_.eval_script(0, common::NativeDataReply(id));
  } else if (type == common::kRunCommand) {
    const std::string command = request.text("command");
    if (command.empty()) {
      ui_.eval_script(0, common::NativeErrorReply(id, "empty command"));
    } else if (request.text("waitForResult") == "false") {
      ui_.eval_script(0, common::CommandQueue::start_detached(command)
                             ? common::NativeDataReply(id)
                             : common::NativeErrorReply(id, "failed to start command"));
    } else if (!commands_.push({command, id, 0})) {
      ui_.eval_script(0, common::NativeErrorReply(id, "too many commands waiting"));
    }
  } else {
    ui_.eval_script(0, common::NativeErrorReply(id, "unknown request"));
  }
}

void LoaderBridge::run_dialog_request() {
  ui_.remove_timer(kDialogTimer);
  const PendingDialog request = std::move(dialog_);
  dialog_ = {};
  if (request.callback_id.empty()) return;
  const std::string path = request.save ? ui_.save_file_dialog("Save file", request.default_path, request.pattern)
                                        : ui_.open_file_dialog("Open file", request.default_path, request.pattern);
  ui_.eval_script(0, common::NativePathReply(request.callback_id, path));
}
