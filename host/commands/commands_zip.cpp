// export_project_zip and import_project_zip: the dialogs, the question and the page's answers around
// the project archive (zip/project_zip.h decides what is packed and unpacked where).
//
// The page saves the open project before it asks for an export, so the zip holds what the user sees.
// An import changes nothing on disk until its zip has been unpacked completely beside the projects;
// only then is the old project replaced, and the page is handed the document of this very import.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "host/commands/commands.h"
#include "common/file_paths.h"
#include "host/commands/project_files.h"
#include "host/core/project_paths.h"
#include "host/zip/project_zip.h"
#include "common/script.h"
#include "host/core/shared_state.h"
#include "host/core/support.h"
#include "runtime/fs.h"

namespace {

constexpr const char* kZipPattern = "Quorlin project archives|*.pqui|Zip files|*.zip|All files|*";

}  // namespace

void EditorCommands::export_project_zip(const std::string& page_project) {
  const std::string name = GetCurrentProject();
  if (!IsPlainName(name)) {
    toast("No project is open: there is nothing to export.", "error", 4000);
    return;
  }
  // The page names the project it saved; another one must not be packed in its place.
  if (!page_project.empty() && page_project != name) {
    toast("The project \"" + page_project + "\" is not the one the editor has open; nothing was exported.", "error",
          6000);
    return;
  }
  const ProjectsPlace place = HostState().projects_place();
  const std::string document = ExportDocumentOf(place, name);
  if (document.empty()) {
    toast("The project \"" + name + "\" has no saved document to export.", "error", 5000);
    return;
  }
  // Offered beside the projects folder: a zip inside it is refused below.
  std::string beside = place.folder;
  while (beside.size() > 1 && beside.back() == '/') beside.pop_back();
  const std::string chosen =
      ui_.save_file_dialog("Export project", rt_path_dir_part(beside) + name + kProjectZipExtension, kZipPattern);
  if (chosen.empty()) return;
  if (!IsAcceptedAbsolutePath(chosen) || chosen.back() == '/') {
    toast("\"" + chosen + "\" cannot hold the zip.", "error", 5000);
    return;
  }
  // The zip would be packed into the tree it is made from.
  if (common::StaysInside(place.folder, chosen)) {
    toast("The zip cannot be saved inside the projects folder:\n" + place.folder, "error", 6000);
    return;
  }
  ui_.eval_script(0, common::JsCallIfDefined("_onExportProjectZipStart", {}));
  const std::string error = WriteProjectZip(chosen, name, document, place.folder_of(name));
  if (!error.empty()) {
    HostLog("export_project_zip: " + error);
    ui_.eval_script(0, common::JsCallIfDefined("_onExportProjectZipError", {error}));
    return;
  }
  HostLog("export_project_zip: " + name + " -> " + chosen);
  ui_.eval_script(0, common::JsCallIfDefined("_onExportProjectZipDone", {chosen}));
}

// One import: its zip scanned, then unpacked, each on a worker thread (the disk may keep either
// waiting for seconds, and the window and the page's messages are served meanwhile). The worker writes
// the outcome and then sets `finished` under the mutex; the UI thread reads the outcome only after it
// saw `finished`, and joins.
struct EditorCommands::ZipImport {
  std::string zip, name, work, hold_file, handed;
  ProjectsPlace place;
  bool scanning = false;  // the first job of an import: the scan, followed by a new job that unpacks
  uint64_t files_total = 0;
  ZipProgress progress;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point reported_at = started;
  uint64_t reported_files = 0;

  std::mutex mutex;
  bool finished = false;  // guarded by mutex
  ZipScan scan;           // written by a scanning worker before finished
  ZipUnpack unpacked;     // written by an unpacking worker before finished
  std::string error;
  uint64_t remembered = 0;  // the number of the worker's write of the last project (0: none)
  std::thread worker;

  void run_scan();
  void run();
};

namespace {

// The test hook that holds an import between its two renames: the file is written then, and the
// import waits (until stopped, or for two minutes) so a test can end the program right there.
void HoldBetweenRenames(const std::string& hold_file, const ZipProgress& progress) {
  if (hold_file.empty() || !rt_file_write_atomic(hold_file, "between renames")) return;
  for (int i = 0; i < 1200 && !progress.cancel.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

int64_t MillisecondsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

void EditorCommands::ZipImport::run_scan() {
  ZipScan result = ScanProjectZip(zip);
  const std::lock_guard<std::mutex> lock(mutex);
  scan = std::move(result);
  finished = true;
}

void EditorCommands::ZipImport::run() {
  ZipUnpack result = UnpackProjectZip(zip, name, work, {}, &progress);
  std::string why = result.error, text;
  if (why.empty() && !rt_file_read_all(work + name + ".qui", text)) why = "the unpacked document cannot be read";
  // A project gets its standard folders even where the zip had none to give (empty ones are not packed).
  for (const char* sub : kProjectSubfolders)
    if (why.empty() && !MakeFolderInside(work, work + sub + "/")) HostLog(std::string("import_project_zip: no ") + sub);
  if (why.empty() && progress.cancel.load()) why = "the import was stopped";
  if (why.empty()) why = InstallUnpackedProject(place, name, work, [&] { HoldBetweenRenames(hold_file, progress); });
  if (!why.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
  } else if (!rt_file_write_atomic(handed, text, 0600)) {
    // The page's copy of the document, and below the last project: both written and flushed here, so
    // that the UI thread, which takes them up, never waits for the disk.
    why = "the project was imported but cannot be handed to the editor: " + handed;
  }
  const uint64_t written = why.empty() ? RememberLastProject(name) : 0;
  const std::lock_guard<std::mutex> lock(mutex);
  remembered = written;
  unpacked = std::move(result);
  error = std::move(why);
  finished = true;
}

void EditorCommands::ZipImportDelete::operator()(ZipImport* import) const { delete import; }

EditorCommands::~EditorCommands() { stop_zip_import(); }

void EditorCommands::stop_zip_import() {
  if (!import_) return;
  import_->progress.cancel.store(true);
  if (import_->worker.joinable()) import_->worker.join();
  if (!import_->handed.empty()) std::remove(import_->handed.c_str());
  import_.reset();
  ui_.remove_timer(kTimerZipImport);
}

bool EditorCommands::zip_import_running() const { return import_ != nullptr; }

bool EditorCommands::zip_refused(const std::string& chosen, const ZipScan& scan, int64_t took_ms) {
  if (!scan.error.empty()) {
    toast("The file cannot be read as a zip:\n" + scan.error, "error", 6000);
    return true;
  }
  if (scan.refusal.empty()) return false;
  HostLog("import_project_zip: refused in " + std::to_string(took_ms) + " ms: " + chosen + ": " + scan.refusal);
  toast("The zip cannot be imported:\n" + scan.refusal, "error", 8000);
  return true;
}

void EditorCommands::import_project_zip() {
  if (import_) {
    toast("A project is being imported; wait until it is done.", "warning", 4000);
    return;
  }
  const std::string chosen = ui_.open_file_dialog("Import project", ProjectsFolder(), kZipPattern);
  if (chosen.empty()) return;
  // The directory alone tells at once a zip that is unreadable or beyond the limits; the rest of the
  // scan reads the whole zip, on a worker.
  const auto chosen_at = std::chrono::steady_clock::now();
  if (zip_refused(chosen, CheckProjectZipDirectory(chosen), MillisecondsSince(chosen_at))) return;
  import_.reset(new ZipImport);
  import_->zip = chosen;
  import_->scanning = true;
  import_->worker = std::thread([job = import_.get()] { job->run_scan(); });
  ui_.add_timer(kTimerZipImport, kZipImportPollMs);
}

void EditorCommands::import_scanned_zip(const std::string& chosen, const ZipScan& scan, int64_t took_ms) {
  if (zip_refused(chosen, scan, took_ms)) return;
  if (scan.name.empty() || !scan.has_document) {
    toast(scan.name.empty() ? "The zip holds no project document."
                            : "The zip holds no document of the project \"" + scan.name + "\".",
          "error", 6000);
    return;
  }
  const std::string name = scan.name;
  const ProjectsPlace place = HostState().projects_place();
  if (place.folder.empty()) return toast("No projects folder is set.", "error", 5000);
  if (IsCodeFolderName(name, place.folder)) return ui_.eval_script(0, CodeFolderNameToastScript(name));
  const bool exists = rt_fs_file_size(place.document_of(name)) > 0 || rt_fs_file_size(place.folder_of(name)) != -1;
  if (exists && !ui_.ask_yes_no("Replace project", "A project named \"" + name + "\" already exists in\n" +
                                                       place.folder + "\n\nReplace it with the one in the zip?"))
    return;

  ui_.eval_script(0, common::JsCallIfDefined("_onImportProjectZipStart", {}));
  // Whatever this import brings, the page never loads an earlier project's staged document.
  std::remove(ProjectStagingPath().c_str());
  const std::string work = MakeWorkFolder(place.folder, "import");
  if (work.empty()) {
    HostLog("import_project_zip: no folder can be made in " + place.folder);
    ui_.eval_script(0,
                    common::JsCallIfDefined("_onImportProjectZipError", {"no folder can be made in " + place.folder}));
    return;
  }
  // Unpacked off the UI thread: the window and the page's messages are served meanwhile, and the
  // outcome is taken up by the import's timer.
  import_.reset(new ZipImport);
  import_->zip = chosen;
  import_->name = name;
  import_->work = work;
  import_->place = place;
  import_->files_total = scan.files;
  import_->hold_file = rt_env_get(kImportHoldVariable);
  // The document for the page is written under a name of this import's own: a project opened while
  // the zip is unpacked stages its own in the meantime.
  import_->handed = ProjectStagingPath() + ".import";
  import_->worker = std::thread([job = import_.get()] { job->run(); });
  ui_.add_timer(kTimerZipImport, kZipImportPollMs);
}

void EditorCommands::zip_import_step() {
  if (!import_) {
    ui_.remove_timer(kTimerZipImport);
    return;
  }
  ZipImport& job = *import_;
  {
    const std::lock_guard<std::mutex> lock(job.mutex);
    if (!job.finished) {
      // A long import shows how far it got, a few times a second.
      const auto now = std::chrono::steady_clock::now();
      const uint64_t files = job.progress.files.load(std::memory_order_relaxed);
      if (!job.scanning && now - job.started >= std::chrono::milliseconds(500) &&
          now - job.reported_at >= std::chrono::milliseconds(250) && files != job.reported_files) {
        job.reported_at = now;
        job.reported_files = files;
        ui_.eval_script(0, common::JsCallIfDefined("_onImportProjectZipProgress",
                                                   {std::to_string(files), std::to_string(job.files_total)}));
      }
      return;
    }
  }
  job.worker.join();
  ui_.remove_timer(kTimerZipImport);
  const std::unique_ptr<ZipImport, ZipImportDelete> done = std::move(import_);
  if (done->scanning) return import_scanned_zip(done->zip, done->scan, MillisecondsSince(done->started));
  const std::string& name = done->name;
  const auto fail = [&](const std::string& error, const std::string& key = {}, const std::string& id = {}) {
    HostLog("import_project_zip: " + error);
    if (key.empty()) ui_.eval_script(0, common::JsCallIfDefined("_onImportProjectZipError", {error}));
    else ui_.eval_script(0, common::JsCallIfDefined("_onImportProjectZipError", {error, key, id}));
  };
  if (!done->error.empty()) return fail(done->error, done->unpacked.error_key, done->unpacked.error_id);
  const uint64_t skipped = done->unpacked.skipped;
  if (skipped) HostLog("import_project_zip: " + std::to_string(skipped) + " entries not written");
  // A rename, which does not wait for the disk: the worker has flushed the file.
  if (std::rename(done->handed.c_str(), ProjectStagingPath().c_str()) != 0) {
    std::remove(done->handed.c_str());
    return fail("the project was imported but cannot be handed to the editor: " + ProjectStagingPath());
  }
  // Only now: the open project stays the current one until the page can load the imported one (the
  // worker has remembered it as the last project). A project opened after that write is remembered
  // after it: the imported one, which opens now, is remembered again.
  HostState().set_current_project(name);
  if (LastProjectWrites() != done->remembered) RememberLastProject(name);
  current_document_ = done->place.document_of(name);
  ui_.eval_script(0, common::JsCallIfDefined("_onImportProjectZipDone", {name, std::to_string(skipped)}));
}
