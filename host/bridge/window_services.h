// Window-level services that the bridge runs in place for the editor page: page ready, clipboard,
// the URL window, the components file, zoom, the standalone save path, thumbnails and drag-scrubbing.
// Each answer is a script run in the editor's web view (gadget 0).
#pragma once
#include <optional>
#include <string>

#include "host/bridge/bridge.h"
#include "host/commands/cli_project.h"
#include "host/loop/event_loop.h"
#include "host/ui/host_ui.h"

// How an address handed to open_external_url is shown: http and https in the URL window, mailto by
// the desktop's mail program (no web view can show it); every other scheme is refused, so a page
// cannot open file:, javascript: or data: addresses through the host.
enum class ExternalUrlKind { kRefused, kWeb, kMail };
ExternalUrlKind ClassifyExternalUrl(const std::string& address);

// The script that hands a picked colour ("RRGGBB", six hexadecimal digits) to the editor page; "" for
// any other text, so nothing else is ever sent as a colour.
std::string PickedColorScript(const std::string& hex);

// The URL window's inner size; it is centred on the main window.
inline constexpr int kUrlWindowWidth = 1280;
inline constexpr int kUrlWindowHeight = 720;
inline constexpr const char* kUrlWindowTitle = "Quorlin: web page";

class WindowServices {
public:
  WindowServices(HostUi& ui, HostLoop& loop) : ui_(ui), loop_(loop) {}

  // Installs every window-level handler into the dispatcher.
  void install(BridgeDispatcher& bridge);

  // A project named on the command line, delivered at the first page_ready.
  void set_pending_cli_project(CliProject project) { pending_cli_ = std::move(project); }
  // Why the command-line project cannot be opened: told at the first page_ready, in a box above the
  // shown main window (a box before it would open behind nothing and could not be found).
  void set_pending_cli_error(std::string text) { pending_cli_error_ = std::move(text); }

  // A project file given on a command line: this program's own at start, or one a later start handed
  // over (it is read here, by the path alone). Read and checked at once, then opened as at start: at
  // page_ready while the page is not up yet, else offered to the page, which asks about unsaved changes
  // as before any open and takes it with take_offered_cli_project. An argument that is no ".qui" file is
  // ignored; why a ".qui" file cannot be opened is told.
  void open_command_line_argument(const std::string& argument);
  // The page took the offer: the offered project is copied and opened as at start. Nothing when none is
  // offered; a later offer replaces an earlier one the page has not taken.
  void take_offered_cli_project();
  // The page refused the command-line project it was handed under `name` (it keeps what it had open):
  // the host goes back to what it had before that delivery (WithdrawCommandLineProject). Only for the
  // latest delivery, by its name, and once.
  void withdraw_cli_project(const std::string& name);

  // page_ready: the page is up. Show the window, offer the last project, deliver a pending
  // command-line project. A later page_ready (after a reload) offers the last project again.
  void page_ready();
  void read_clipboard();
  void open_external_url(const std::string& address);
  void export_components(const std::string& components_json);
  void import_components();
  // Applied only within 0.1..10 (both included); anything else, text that is no number included, is
  // ignored rather than clamped.
  void zoom(const std::string& factor);
  void get_zoom();
  // The save dialog of a standalone program opens in the folder of the open project's last build (this
  // run), else in the project's own folder, else in the projects folder: another project's build is
  // never offered. A chosen name that is not UTF-8 text is refused with a notice: the page could not
  // send it back as a path.
  void standalone_save_request(const std::string& application_name);
  // pick_screen_color: the user picks a pixel anywhere on the screen; the page gets its colour through
  // window._applyPickedColor. A cancelled pick sends nothing; an unavailable one only logs why.
  void pick_screen_color();

private:
  HostUi& ui_;
  HostLoop& loop_;
  std::optional<CliProject> pending_cli_;
  std::string pending_cli_error_;
  std::optional<CliProject> offered_cli_;
  std::optional<CliDelivery> delivered_cli_;
  // The folder of the last standalone program written or chosen, kept when a later dialog is cancelled,
  // and the project it was for.
  std::string last_build_folder_;
  std::string last_build_project_;
};
