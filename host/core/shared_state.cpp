/*
 * Holds the projects folder, the open project's name and the standalone save path behind one
 * mutex, in a single object that the free functions reach through HostState(). Setting the folder
 * also rewrites its member in the settings file, and setting a non-empty project name also records
 * it in the per-user store. The path helpers compute their result from a new snapshot on each
 * call, so they follow a folder change at once.
 */
#include "host/core/shared_state.h"

#include <mutex>

#include "common/user_folders.h"
#include "host/core/paths.h"
#include "host/core/registry.h"
#include "host/core/settings.h"
#include "host/core/support.h"
#include "runtime/fs.h"

std::string HostShared::projects_folder() const {
  std::lock_guard lock(mutex_);
  return projects_folder_;
}

void HostShared::set_projects_folder(std::string folder) {
  std::lock_guard lock(mutex_);
  projects_folder_ = std::move(folder);
}

std::string HostShared::current_project() const {
  std::lock_guard lock(mutex_);
  return current_project_;
}

// Setting the name that is already current keeps the save path.
void HostShared::set_current_project(std::string name) {
  std::lock_guard lock(mutex_);
  // The path of one project's program is never where another project's is written.
  if (name != current_project_) standalone_save_path_.clear();
  current_project_ = std::move(name);
}

std::string HostShared::standalone_save_path() const {
  std::lock_guard lock(mutex_);
  return standalone_save_path_;
}

void HostShared::set_standalone_save_path(std::string path) {
  std::lock_guard lock(mutex_);
  standalone_save_path_ = std::move(path);
}

// Takes no lock itself: projects_folder() locks mutex_, which is not recursive. The layout is
// judged from the copied folder, so the two fields agree even if the folder changes meanwhile.
ProjectsPlace HostShared::projects_place() const {
  ProjectsPlace place;
  place.folder = projects_folder();
  place.default_layout = !place.folder.empty() && place.folder == DefaultProjectsFolder();
  return place;
}

HostShared& HostState() {
  static HostShared state;
  return state;
}

std::string GetCurrentProject() { return HostState().current_project(); }

std::string ProjectsFolder() { return HostState().projects_folder(); }

bool IsDefaultProjectsFolder() { return HostState().projects_place().default_layout; }

void SetProjectsFolder(const std::string& folder) {
  const std::string next = common::WithTrailingSlash(folder);
  if (next == HostState().projects_folder()) return;
  HostState().set_projects_folder(next);
  const std::string path = HostSettingsPath();
  // Read again from disk so that the window and zoom members survive; an empty line yields an
  // object holding the folder alone.
  const std::string line = rt_file_read_first_line(path);
  // Failures are not reported: the folder stays in force for this run either way.
  MakeDirectoryExternal(rt_path_dir_part(path));
  rt_file_write_atomic(path, ReplaceProjectsFolderMember(line, next));
}

void SetCurrentProject(const std::string& name) {
  HostState().set_current_project(name);
  // An empty name closes the project but leaves the remembered one for LastProject().
  if (!name.empty()) RememberLastProject(name);
}

namespace {
// The write and its number go together: the number tells which write the store holds now.
std::mutex g_last_project_mutex;
uint64_t g_last_project_writes = 0;
}  // namespace

// A caller given 3 that later reads 3 from LastProjectWrites() knows its write is still the
// latest; 4 means another followed.
uint64_t RememberLastProject(const std::string& name) {
  std::lock_guard lock(g_last_project_mutex);
  RegistryWriteString(kHostRegistryKey, kLastProjectValue, name);
  return ++g_last_project_writes;
}

uint64_t LastProjectWrites() {
  std::lock_guard lock(g_last_project_mutex);
  return g_last_project_writes;
}

std::string LastProject() { return RegistryReadValue(RegistryRoot::kCurrentUser, kHostRegistryKey, kLastProjectValue); }

std::string ProjectFolderPath(const std::string& name) { return HostState().projects_place().folder_of(name); }

// For folder "/p/" and name "A" this is "/p/A/A.qui" in the default layout, otherwise "/p/A.qui".
std::string ProjectDocumentPath(const std::string& name) { return HostState().projects_place().document_of(name); }

std::string ProjectThumbnailPath(const std::string& name) { return HostState().projects_place().thumbnail_of(name); }
