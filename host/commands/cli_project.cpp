#include "host/commands/cli_project.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "host/commands/project_files.h"
#include "common/script.h"
#include "host/core/project_paths.h"
#include "host/core/shared_state.h"
#include "host/core/support.h"
#include "runtime/fs.h"
#include "runtime/text.h"

namespace {

std::string FreeProjectName(const std::string& base) {
  for (int n = 2;; ++n) {
    std::string candidate = base + " (" + std::to_string(n) + ")";
    if (rt_fs_file_size(ProjectDocumentPath(candidate)) == -1 && rt_fs_file_size(ProjectFolderPath(candidate)) == -1)
      return candidate;
  }
}

// Takes back what a delivery wrote: its document while it still holds the bytes written (the one it
// replaced is put back), then each folder it made while the folder is empty (rmdir removes no other),
// so whatever existed before or was written since stays.
void TakeBackCopy(const CliDelivery& delivery) {
  const std::string document_path = ProjectDocumentPath(delivery.name);
  std::string now;
  if (rt_file_read_all(document_path, now) && now == delivery.document) {
    const bool restored = delivery.replaced ? rt_file_write_atomic(document_path, *delivery.replaced)
                                            : ::unlink(document_path.c_str()) == 0;
    if (!restored) HostLog("command-line project not taken back: " + document_path);
  }
  for (auto it = delivery.made_folders.rbegin(); it != delivery.made_folders.rend(); ++it)
    if (::rmdir(it->c_str()) != 0) HostLog("folder left in place: " + *it);
}

}  // namespace

std::optional<CliProject> ReadCommandLineProject(const std::string& argument, std::string* error) {
  const std::string path = rt_string_trim(argument);
  if (path.empty() || rt_string_lower(rt_path_extension(path)) != "qui") return std::nullopt;
  const std::string file = rt_path_file_part(path);
  CliProject project{path, file.substr(0, file.size() - 4), {}};
  const auto fail = [&](const std::string& why) -> std::optional<CliProject> {
    if (error) *error = why;
    HostLog("command-line project refused: " + path + ": " + why);
    return std::nullopt;
  };
  if (!IsPlainName(project.name)) return fail("the file name cannot name a project");
  if (IsCodeFolderName(project.name, ProjectsFolder()))
    return fail("a project name cannot end in \"" + std::string(kCodeFolderSuffix) +
                "\": that marks a project's code folder");
  // Only a regular file is read, and only up to the size a document may have: a pipe would hold the
  // start for ever and a device would never end. O_NONBLOCK keeps even the open from waiting.
  FileHandle input(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat info {};
  if (!input || ::fstat(input.get(), &info) != 0) return fail("the file cannot be read");
  if (!S_ISREG(info.st_mode)) return fail("it is not a regular file");
  if (static_cast<uint64_t>(info.st_size) > kProjectDocumentLimit)
    return fail("the file is too large for a project document");
  std::string& document = project.document;
  document.resize(static_cast<size_t>(info.st_size));
  size_t got = 0;
  char probe;
  for (;;) {
    char* into = got < document.size() ? document.data() + got : &probe;
    const size_t want = got < document.size() ? document.size() - got : 1;
    const ssize_t n = ::read(input.get(), into, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("the file cannot be read");
    if (n == 0) break;
    if (got >= document.size()) return fail("the file changed while it was read");  // it grew
    got += static_cast<size_t>(n);
  }
  document.resize(got);
  // The page takes a document only as a JSON object; anything else is refused before it is copied.
  if (!nlohmann::json::parse(document, nullptr, false).is_object()) return fail("the file is not a project document");
  return project;
}

std::string CliProjectScript(const std::string& name, const std::string& document) {
  return "window._cliProjectJson = JSON.parse(" + common::JsString(document) +
         ");\n"
         "window._cliProjectName = " +
         common::JsString(name) + ";\n" + common::JsCallIfDefined("_loadProjectFromCLI", {});
}

std::optional<CliDelivery> DeliverCommandLineProject(const CliProject& project, HostUi& ui) {
  CliDelivery delivery;
  delivery.name = project.name;
  delivery.document = project.document;
  std::string existing;
  if (rt_file_read_all(ProjectDocumentPath(delivery.name), existing) && existing != project.document) {
    const bool replace = ui.ask_yes_no(
        "Open project", "A project named \"" + delivery.name +
                            "\" already exists in the projects folder.\n\n"
                            "Replace it with the opened file?\n(No keeps it and opens the file under a new name.)");
    if (!replace) delivery.name = FreeProjectName(delivery.name);
  }
  const std::string& name = delivery.name;
  const std::string folder = ProjectFolderPath(name);
  // The page may still refuse the document: what is there already is noted, so only what this copy
  // adds is taken back.
  if (rt_file_read_all(ProjectDocumentPath(name), existing)) delivery.replaced = existing;
  std::vector<std::string> folders = {folder};
  for (const char* sub : kProjectSubfolders) folders.push_back(folder + sub);
  for (std::string& path : folders)
    if (rt_fs_file_size(path) == -1) delivery.made_folders.push_back(std::move(path));
  const bool ok = MakeProjectFolder(folder) && rt_file_write_atomic(ProjectDocumentPath(name), project.document);
  if (!ok) {
    HostLog("command-line project not copied: " + ProjectDocumentPath(name));
    ui.message("Open project",
               "The project \"" + name + "\" could not be copied into the projects folder:\n" + ProjectsFolder());
    TakeBackCopy(delivery);
    return std::nullopt;
  }
  delivery.previous_project = GetCurrentProject();
  delivery.previous_last = LastProject();
  delivery.previous_save_path = HostState().standalone_save_path();
  SetCurrentProject(name);
  ui.eval_script(0, CliProjectScript(name, project.document));
  return delivery;
}

void WithdrawCommandLineProject(const CliDelivery& delivery) {
  HostLog("command-line project refused by the page: " + delivery.name);
  // Only while nothing else was opened since: the host then believes open what the page still shows.
  if (GetCurrentProject() == delivery.name) {
    HostState().set_current_project(delivery.previous_project);
    HostState().set_standalone_save_path(delivery.previous_save_path);
    RememberLastProject(delivery.previous_last);
  }
  TakeBackCopy(delivery);
}
