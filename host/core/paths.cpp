// Where the host keeps its files, below the user's folders (common/user_folders.h). Every result is an
// absolute path: the host runs with the program folder as its current folder, so a relative result
// would silently put user files beside the program.
#include "host/core/paths.h"

#include <vector>

#include "common/user_folders.h"
#include "runtime/fs.h"

namespace {

// The XDG_DOCUMENTS_DIR line of user-dirs.dirs: a shell assignment whose value is either
// "$HOME/..." or an absolute path, with backslash escapes. "" when absent, disabled or unusable.
std::string DocumentsFolderFromUserDirs() {
  std::string text;
  if (!rt_file_read_all(common::XdgBaseFolder("XDG_CONFIG_HOME", ".config/") + "user-dirs.dirs", text)) return {};
  const std::string home = common::HomeFolder();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    std::string value;
    bool closed = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) return {};
    if (value.rfind("$HOME", 0) == 0) {
      value = home.substr(0, home.size() - 1) + value.substr(5);  // home ends with '/'
    } else if (value.empty() || value[0] != '/') {
      return {};
    }
    // The folder equal to the home folder means "no documents folder" by the same convention.
    if (common::WithTrailingSlash(value) == home) return {};
    return common::WithTrailingSlash(value);
  }
  return {};
}

}  // namespace

std::string HostConfigDir() { return common::XdgBaseFolder("XDG_CONFIG_HOME", ".config/") + "quorlin/"; }

std::string HostSettingsPath() { return HostConfigDir() + "settings.txt"; }

std::string DefaultProjectsFolder() {
  std::string documents = DocumentsFolderFromUserDirs();
  if (documents.empty()) documents = common::HomeFolder() + "Documents/";
  return documents + "Quorlin/";
}

std::vector<std::string> AbsolutePathFolders(const std::string& path_variable) {
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= path_variable.size()) {
    size_t end = path_variable.find(':', start);
    if (end == std::string::npos) end = path_variable.size();
    const std::string folder = path_variable.substr(start, end - start);
    start = end + 1;
    if (folder.starts_with('/')) folders.push_back(common::WithTrailingSlash(folder));
  }
  return folders;
}
