#include "common/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "runtime/fs.h"

namespace common {

std::string WithTrailingSlash(std::string folder) {
  // An empty folder stays empty: turning it into "/" would make the root folder a target.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string HomeFolder() {
  std::string home = rt_env_get("HOME");
  if (!home.empty() && home[0] == '/') return WithTrailingSlash(home);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return WithTrailingSlash(found->pw_dir);
  }
  // No home at all: the private temporary folder is still absolute and ours.
  return rt_fs_temp_dir();
}

std::string XdgBaseFolder(const char* variable, const char* below_home) {
  // The convention says to ignore a relative value.
  const std::string value = rt_env_get(variable);
  if (!value.empty() && value[0] == '/') return WithTrailingSlash(value);
  return HomeFolder() + below_home;
}

std::string DataDir() { return XdgBaseFolder("XDG_DATA_HOME", ".local/share/") + "quorlin/"; }

}  // namespace common
