// The editor page's commands (id "quorlin") that are not window-level services: projects and the
// projects folder, the compiler, the external code editor, the device preview and quitting. Each
// command answers only by running script in the editor's web view (gadget 0); every text in those
// scripts goes through the one encoder (script.h).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "host/loop/event_loop.h"
#include "host/ui/host_ui.h"

struct ZipScan;

// The copy of a project's document that the page loads: this name in the private temporary folder,
// fetched by the page as "tmp/" + this name.
inline constexpr const char* kProjectStagingFileName = "quorlin_project.json";
std::string ProjectStagingPath();

// How often the UI thread looks at a running import; and the variable a test sets to a file path to
// make an import stop between its two renames (the file appears then) so it can end the program there.
inline constexpr int kZipImportPollMs = 50;
inline constexpr const char* kImportHoldVariable = "QUORLIN_TEST_IMPORT_HOLD";

class EditorCommands {
public:
  // `program_folder` (ending with '/') holds the template folders that new projects get.
  EditorCommands(HostUi& ui, HostLoop& loop, std::string program_folder)
      : ui_(ui), loop_(loop), program_folder_(std::move(program_folder)) {}
  // Stops a running import and waits for its thread.
  ~EditorCommands();
  EditorCommands(const EditorCommands&) = delete;
  EditorCommands& operator=(const EditorCommands&) = delete;

  // HandleEditorCommand: acts only for the id "quorlin"; unknown types do nothing.
  void handle(const std::string& id, const std::string& type, const std::string& value);

  // Opens the device preview with the preview command's value; without it the command answers as
  // not available.
  std::function<void(const std::string& value)> open_preview;
  // Opens a script-code node's file in the outside code editor (external_editor.h); without it the
  // command answers as not available.
  std::function<void(const std::string& value)> open_external_editor;
  // The page took the project file a later start handed over (window_services.h); without it the
  // command does nothing.
  std::function<void()> open_offered_project;
  // The page refused the command-line project handed to it under this name (window_services.h);
  // without it the command does nothing.
  std::function<void(const std::string& name)> cli_project_refused;

  // Path of the open project's document ("" after new): where save_as finds it.
  const std::string& current_document() const { return current_document_; }

  // One tick of the import timer: the progress of a running import, or its outcome taken up.
  void zip_import_step();
  bool zip_import_running() const;
  // Stops a running import between two files and waits for its thread (its work is removed; an
  // import already putting the project in place completes).
  void stop_zip_import();

  // A compile that runs longer than this is ended and reported as failed.
  int compile_limit_ms = 10 * 60 * 1000;

private:
  // Projects (commands_project.cpp). Every command that takes a project name refuses one that
  // could name anything but a direct child of the projects folder.
  void new_project_request();
  void check_new(const std::string& chosen);
  void new_project(const std::string& chosen);
  void save_as(const std::string& old_name);
  void open_projects_folder();
  void change_projects_folder();
  void load();
  void load_project(const std::string& name);
  void delete_project(const std::string& name);

  // Project archives (commands_zip.cpp): export_project_zip packs the open project (the page names
  // the one it has just saved), import_project_zip unpacks one on a worker thread and, once it is in
  // place, hands it to the page.
  void export_project_zip(const std::string& page_project);
  void import_project_zip();
  // What import_project_zip does once the worker has scanned the zip: the question, then the unpack.
  void import_scanned_zip(const std::string& chosen, const ZipScan& scan, int64_t took_ms);
  // Tells the user a zip that cannot be read or passes the limits (true then).
  bool zip_refused(const std::string& chosen, const ZipScan& scan, int64_t took_ms);

  // The outside compiler (commands_compiler.cpp). detect_pb reports where it is installed; the two
  // requesters let the user pick the compiler program or an icon; run_compiler compiles the exported
  // base program and starts the program only when this compile wrote it (else the page is told why,
  // with the compiler's output); run_pbp opens the IDE project with the desktop's program for it.
  void detect_compiler();
  void compiler_requester();
  void icon_requester();
  void run_compiler(const std::string& request);
  void run_pbp(const std::string& base);
  // The compiler's home as detect_pb found it, else as the locator finds it now, else "".
  std::string compiler_home();
  // Commands whose work is not built yet: the page is told so at once, through the callbacks it
  // waits on, so no request of the page waits for ever.
  void not_available(const std::string& type, const std::string& value);

  void toast(const std::string& text, const char* kind, int milliseconds);
  // A path chosen in one of the host's dialogs for the page, or "" (as cancelled) when its name is not
  // UTF-8 text, which the user is then told.
  std::string chosen_utf8_path(const std::string& path);

  HostUi& ui_;
  HostLoop& loop_;
  std::string program_folder_;
  std::string current_document_;
  std::string compiler_home_;
  struct ZipImport;
  struct ZipImportDelete {
    void operator()(ZipImport* import) const;
  };
  std::unique_ptr<ZipImport, ZipImportDelete> import_;
};
