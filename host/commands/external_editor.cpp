/*
 * Opens one project file in an outside editor and polls it for saves. open() checks the request,
 * records the file's state, starts the program and sets the timer; watch_step() compares that
 * state on each tick and lets push() send the text to the page. The single watch_ record links
 * them, so both the timer and the page's answers refer to the file opened last. Nothing here
 * learns when the editor closes, so the watch goes on until another file takes its place.
 */
#include "host/commands/external_editor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "host/core/paths.h"
#include "host/core/project_paths.h"
#include "common/script.h"
#include "host/core/shared_state.h"
#include "host/core/support.h"
#include "common/url.h"
#include "runtime/fs.h"
#include "runtime/process.h"

namespace {

constexpr const char* kDefaultEditorName = "code";

bool IsExecutableFile(const std::string& path) {
  // The regular-file test matters because folders usually carry the execute permission too and
  // would pass access() alone.
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The first executable `name` in the absolute folders of `path_variable`.
std::string FindOnPath(const std::string& name, const std::string& path_variable) {
  // A name with a '/' is no bare program name; joined to a PATH folder it could reach outside that
  // folder.
  if (name.empty() || name.find('/') != std::string::npos) return {};
  for (const std::string& folder : AbsolutePathFolders(path_variable))
    if (IsExecutableFile(folder + name)) return folder + name;
  return {};
}

std::string StringMember(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

CodeEditorSearch DefaultCodeEditorSearch() { return {rt_env_get("QUORLIN_CODE_EDITOR"), rt_env_get("PATH")}; }

std::string LocateCodeEditor(const CodeEditorSearch& search) {
  if (!search.variable.empty()) {
    // A variable that is set but leads nowhere gives "" and does not fall back to the default
    // editor.
    if (search.variable.starts_with('/')) return IsExecutableFile(search.variable) ? search.variable : std::string();
    return FindOnPath(search.variable, search.path_variable);
  }
  return FindOnPath(kDefaultEditorName, search.path_variable);
}

ExternalEditor::ExternalEditor(common::PageScriptUi& ui, int timer) : ui_(ui), timer_(timer) {
  locate = [] { return LocateCodeEditor(DefaultCodeEditorSearch()); };
  start = [](const std::string& program, const std::string& file) { return rt_process_start(program, {file}, ""); };
}

void ExternalEditor::open(const std::string& value) {
  // Parsing without exceptions yields a discarded value for malformed text, which the object test
  // then drops.
  const nlohmann::json request = nlohmann::json::parse(value, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object()) return;
  const std::string sub_path = StringMember(request, "subPath");
  const std::string node_id = StringMember(request, "nodeId");
  if (sub_path.empty() || node_id.empty()) return;
  const ProjectsPlace place = HostState().projects_place();
  if (place.folder.empty() || !common::IsSafeRelativePath(sub_path)) {
    HostLog("external editor: refused path \"" + sub_path + "\"");
    return;
  }
  const std::string path = place.folder + sub_path;
  // The check above looks at the text of the path only; this one takes the full path together with
  // the projects place.
  if (!ProjectPathInside(place, path)) {
    HostLog("external editor: refused path \"" + sub_path + "\"");
    return;
  }
  if (rt_fs_file_size(path) <= 0) return;  // missing, a folder, or empty

  // The file as it is before the editor starts: whatever the editor writes, however soon, is a change.
  const int64_t modified = rt_fs_file_date_ns(path);
  const int64_t size = rt_fs_file_size(path);
  const std::string program = locate ? locate() : std::string();
  // On failure watch_ and the timer are untouched, so a file watched earlier goes on being
  // watched.
  if (program.empty() || !start || !start(program, path)) {
    HostLog(program.empty() ? "external editor: none found"
                            : "external editor: \"" + program + "\" could not be started");
    ui_.eval_script(0, common::JsCallIfDefined("window._fnjsExternalError", {node_id}));
    return;
  }
  HostLog("external editor: watching " + path);
  watch_ = {path, node_id, sub_path, modified, size};
  ui_.remove_timer(timer_);
  ui_.add_timer(timer_, kExternalEditorWatchMs);
}

void ExternalEditor::watch_step() {
  if (watch_.file.empty()) {
    ui_.remove_timer(timer_);
    return;
  }
  const int64_t modified = rt_fs_file_date_ns(watch_.file);
  const int64_t size = rt_fs_file_size(watch_.file);
  // A date of 0 is no news: the old stamp stays, and the file is compared with it again once it
  // has a date.
  if (modified == 0 || (modified == watch_.modified_ns && size == watch_.size)) return;
  // The stamp is taken before push() reads the text. A write landing in between differs from it
  // and is pushed on the next tick.
  watch_.modified_ns = modified;
  watch_.size = size;
  push();
}

void ExternalEditor::push() {
  // The stamp has already moved on, so an empty file is not tried again until it changes: a save
  // caught at zero bytes is pushed once its text arrives.
  if (watch_.file.empty() || rt_fs_file_size(watch_.file) <= 0) return;
  std::string text;
  if (!rt_file_read_all(watch_.file, text) || text.empty()) return;
  ui_.eval_script(0, common::JsCallIfDefined("window._fnjsExternalSync", {watch_.node_id, text, watch_.sub_path}));
}
