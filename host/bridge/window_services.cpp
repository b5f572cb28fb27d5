/*
 * Carries out the editor page's window-level requests on the desktop. install binds the request
 * types to methods, which use HostUi for dialogs, windows and the clipboard and answer, where
 * there is something to tell, with a script in gadget 0. A command-line project is held as pending
 * until page_ready or as offered until the page takes it, then as delivered so that it can be
 * withdrawn. The standalone save request keeps a folder together with the project it belongs to.
 */
#include "host/bridge/window_services.h"

#include <cctype>

#include "common/native_reply.h"
#include "common/script.h"
#include "host/core/project_paths.h"
#include "host/core/shared_state.h"
#include "host/core/support.h"
#include "host/bridge/thumbnail.h"
#include "common/url.h"
#include "runtime/fs.h"
#include "runtime/text.h"
#include "runtime/time.h"

namespace {

constexpr const char* kComponentsPattern = "Quorlin components|*.quicomp|JSON|*.json|All files|*";
constexpr const char* kComponentsFileName = "components.quicomp";

// text_script is a JavaScript expression and goes in as it stands, so plain text has to pass
// through JsString first; kind is put between quotes unescaped, so callers give a fixed word.
std::string ToastScript(const std::string& text_script, const char* kind) {
  return "if (typeof showToast === 'function') showToast(" + text_script + ", '" + kind + "');";
}

// A default file name made from a page's text: no folder part, no control characters.
std::string FileNameFrom(const std::string& text, const char* fallback) {
  // Replacement runs before trimming: "a/b" becomes "a_b", and a leading tab becomes "_" and
  // stays. Bytes from 0x80 up pass unchanged, which keeps UTF-8 names whole.
  std::string name;
  for (unsigned char c : text) name += (c == '/' || c < 0x20 || c == 0x7F) ? '_' : static_cast<char>(c);
  name = rt_string_trim(name);
  return name.empty() || name == "." || name == ".." ? fallback : name;
}

}  // namespace

ExternalUrlKind ClassifyExternalUrl(const std::string& address) {
  const std::string text = rt_string_trim(address);
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return ExternalUrlKind::kRefused;
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return ExternalUrlKind::kRefused;
  const std::string scheme = rt_string_lower(text.substr(0, colon));
  const std::string rest = text.substr(colon + 1);
  if ((scheme == "http" || scheme == "https") && rest.starts_with("//") && rest.size() > 2)
    return ExternalUrlKind::kWeb;
  if (scheme == "mailto" && !rest.empty()) return ExternalUrlKind::kMail;
  return ExternalUrlKind::kRefused;
}

std::string PickedColorScript(const std::string& hex) {
  if (hex.size() != 6) return {};
  // The loop variable is unsigned because isxdigit is undefined for negative char values. "ff8800"
  // passes and is sent as "FF8800"; "#ff880" also has six characters but fails on "#".
  for (unsigned char c : hex)
    if (!std::isxdigit(c)) return {};
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return common::JsCallIfDefined("window._applyPickedColor", {upper});
}

// set_window_handler silently ignores a name that is not in kWindowLevelTypes, so each string here
// must match that table exactly. The lambdas that capture this need the object to outlive the
// dispatcher's use of them.
void WindowServices::install(BridgeDispatcher& bridge) {
  bridge.set_window_handler("page_ready", [this](const BridgeMessage&) { page_ready(); });
  bridge.set_window_handler("read_clipboard", [this](const BridgeMessage&) { read_clipboard(); });
  bridge.set_window_handler("open_external_url", [this](const BridgeMessage& m) { open_external_url(m.value); });
  bridge.set_window_handler("save_thumbnail", [](const BridgeMessage& m) { SaveProjectThumbnail(m.value); });
  bridge.set_window_handler("export_components", [this](const BridgeMessage& m) { export_components(m.value); });
  bridge.set_window_handler("import_components", [this](const BridgeMessage&) { import_components(); });
  bridge.set_window_handler("zoom", [this](const BridgeMessage& m) { zoom(m.value); });
  bridge.set_window_handler("get_zoom", [this](const BridgeMessage&) { get_zoom(); });
  bridge.set_window_handler("standalone_save_request",
                            [this](const BridgeMessage& m) { standalone_save_request(m.value); });
  bridge.set_window_handler("pick_screen_color", [this](const BridgeMessage&) { pick_screen_color(); });
  bridge.set_window_handler("scrub_cursor_start", [this](const BridgeMessage&) { loop_.start_scrub(); });
  bridge.set_window_handler("scrub_cursor_end", [this](const BridgeMessage&) { loop_.end_scrub(); });
}

void WindowServices::page_ready() {
  HostLog("page_ready after " + std::to_string(rt_time_elapsed_ms()) + " ms");
  // From here on open_command_line_argument offers a project to the page instead of storing it;
  // one stored after the moves below would wait for another page_ready.
  loop_.set_page_ready();
  ui_.show_main_window();

  if (!pending_cli_error_.empty()) {
    const std::string text = std::move(pending_cli_error_);
    pending_cli_error_.clear();
    ui_.message("Open project", text);
  }
  // Moving from an optional leaves it engaged, so the reset is needed; otherwise a page reload
  // would deliver the moved-from project again.
  std::optional<CliProject> cli = std::move(pending_cli_);
  pending_cli_.reset();
  // The command-line project becomes the current (and so the last) project before the page is told.
  std::string delivered;
  if (cli) {
    delivered_cli_ = DeliverCommandLineProject(*cli, ui_);
    if (delivered_cli_) delivered = delivered_cli_->name;
  }

  const std::string last = LastProject();
  // The page opens the command-line project itself; offering it as the last project too would load it twice.
  // The store is a file the user can edit, so the name is checked like any other.
  if (!last.empty() && last != delivered && IsPlainName(last) && rt_fs_file_size(ProjectDocumentPath(last)) > 0)
    ui_.eval_script(0, common::JsCallIfDefined("_onLastProject", {last}));
}

void WindowServices::open_command_line_argument(const std::string& argument) {
  std::string error;
  std::optional<CliProject> project = ReadCommandLineProject(argument, &error);
  // A later project replaces a pending one, but an error is kept beside it: page_ready tells the
  // error first, then delivers the project. An argument with neither changes nothing.
  if (!loop_.page_ready()) {
    if (project) pending_cli_ = std::move(project);
    else if (!error.empty()) pending_cli_error_ = "\"" + argument + "\" cannot be opened: " + error + ".";
    return;
  }
  // The window comes to the front first, so what follows is asked or told above it.
  ui_.activate_main_window();
  if (!project) {
    if (!error.empty()) ui_.message("Open project", "\"" + argument + "\" cannot be opened: " + error + ".");
    return;
  }
  offered_cli_ = std::move(project);
  ui_.eval_script(0, common::JsCallIfDefined("_qlOfferCliProject", {}));
}

void WindowServices::take_offered_cli_project() {
  std::optional<CliProject> project = std::move(offered_cli_);
  offered_cli_.reset();
  if (project) delivered_cli_ = DeliverCommandLineProject(*project, ui_);
}

void WindowServices::withdraw_cli_project(const std::string& name) {
  if (!delivered_cli_ || delivered_cli_->name != name) return;
  // Moved out and reset before the withdrawal, so a second call with the same name returns at the
  // test above.
  const CliDelivery delivery = std::move(*delivered_cli_);
  delivered_cli_.reset();
  WithdrawCommandLineProject(delivery);
}

void WindowServices::read_clipboard() {
  ui_.eval_script(0, "window._clipboardText = " + common::JsString(ui_.clipboard_text()) + ";");
}

void WindowServices::open_external_url(const std::string& address) {
  if (address.empty()) return;
  // This test comes before the address is classified, so while the window is open even a refused
  // or mailto address only raises it.
  if (ui_.url_window_open()) {
    // The open window keeps its address; it only comes to the front.
    ui_.activate_url_window();
    return;
  }
  const std::string url = rt_string_trim(address);
  switch (ClassifyExternalUrl(url)) {
    case ExternalUrlKind::kRefused: HostLog("external address refused: " + url); return;
    case ExternalUrlKind::kMail:
      if (!ui_.open_with_desktop(url)) HostLog("no program took the address " + url);
      return;
    case ExternalUrlKind::kWeb: break;
  }
  int x = 0, y = 0, width = 0, height = 0;
  // With a main window at x 100 and 1000 wide, the offset is (1000 - 1280) / 2 = -140, so the new
  // window is asked for at x -40.
  ui_.main_window_frame(x, y, width, height);
  // Integer division truncates toward zero, also when the main window is smaller than this one.
  ui_.open_url_window(x + (width - kUrlWindowWidth) / 2, y + (height - kUrlWindowHeight) / 2, kUrlWindowWidth,
                      kUrlWindowHeight, kUrlWindowTitle, url);
}

void WindowServices::export_components(const std::string& components_json) {
  if (components_json.empty()) return;
  const std::string path = ui_.save_file_dialog("Export components", kComponentsFileName, kComponentsPattern);
  if (path.empty()) return;
  if (rt_file_write_atomic(path, components_json)) {
    ui_.eval_script(0, ToastScript("typeof t === 'function' ? t('toast.exportSuccess') : " +
                                       common::JsString("Components exported"),
                                   "success"));
  } else {
    HostLog("components file not written: " + path);
    ui_.eval_script(0, ToastScript(common::JsString("The components file could not be written:\n" + path), "error"));
  }
}

void WindowServices::import_components() {
  const std::string path = ui_.open_file_dialog("Import components", kComponentsFileName, kComponentsPattern);
  // A size of zero or below ends the import without a notice, as does a file that cannot be
  // opened.
  if (path.empty() || rt_fs_file_size(path) <= 0) return;
  bool opened = false;
  std::string line = rt_file_read_first_line(path, &opened);
  if (!opened) return;
  // A byte-order mark written by some editors is not part of the JSON text.
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  ui_.eval_script(0, common::JsCallIfDefined("_onImportComponents", {line}));
}

void WindowServices::zoom(const std::string& factor) {
  const double value = rt_string_to_double(factor);
  if (value >= 0.1 && value <= 10.0) ui_.set_zoom(value);
}

void WindowServices::get_zoom() {
  ui_.eval_script(0, common::JsCallIfDefined("window._onZoomChange", {rt_string_from_double(ui_.zoom(), 2)}));
}

void WindowServices::standalone_save_request(const std::string& application_name) {
  const std::string project = GetCurrentProject();
  // Another project's last build is none of this one's.
  if (last_build_project_ != project) last_build_folder_.clear();
  last_build_project_ = project;
  // A build that named its own path (the server took it; it is forgotten when another project opens)
  // counts as the last build.
  if (const std::string built = HostState().standalone_save_path();
      IsAcceptedAbsolutePath(built) && built.back() != '/')
    last_build_folder_ = rt_path_dir_part(built);
  const ProjectsPlace place = HostState().projects_place();
  std::string folder = last_build_folder_;
  // Each step replaces the folder only when the value so far is not one. With no earlier build, a
  // project "Demo" gives its own folder, or the projects folder if that does not exist.
  if (!IsFolder(folder) && IsPlainName(project)) folder = place.folder_of(project);
  if (!IsFolder(folder)) folder = place.folder;
  // Folder and name are joined without a separator, so the folder must end in "/".
  std::string path =
      ui_.save_file_dialog("Save the standalone application", folder + FileNameFrom(application_name, "application"),
                           "Programs|*|All files|*");
  // A refused path is emptied and from here on counts as a cancel: the remembered folder stays,
  // the shared path is set to empty and the page is told "cancelled".
  if (!path.empty() && !common::IsUtf8(path)) {
    ui_.eval_script(0, common::NotUtf8PathToastScript(path));
    path.clear();
  }
  if (!path.empty()) last_build_folder_ = rt_path_dir_part(path);
  // The upload route takes the remembered path on the server thread; the accessor locks.
  HostState().set_standalone_save_path(path);
  ui_.eval_script(0, common::JsCallIfDefined("window._standaloneSavePath", {path.empty() ? "cancelled" : path}));
}

void WindowServices::pick_screen_color() {
  std::string hex, why;
  const RtScreenPick result = ui_.pick_screen_color(hex, why);
  // An unavailable pick returns before the main window is activated; a cancelled one goes on and
  // activates it.
  if (result == RtScreenPick::kUnavailable) {
    HostLog("screen colour pick not available: " + why);
    return;
  }
  // The pick's window had the pointer and keyboard: the editor is given them back.
  ui_.activate_main_window();
  if (result == RtScreenPick::kPicked) {
    const std::string script = PickedColorScript(hex);
    if (!script.empty()) ui_.eval_script(0, script);
  }
}
