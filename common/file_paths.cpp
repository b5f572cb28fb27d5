/*
 * Compares resolved paths and checks file status on disk, so both answers hold for the moment of
 * the call.
 */
#include "common/file_paths.h"

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace common {

bool StaysInside(const std::string& folder, const std::string& path) {
  std::error_code error;
  const fs::path root = fs::canonical(folder, error);
  if (error) return false;
  const fs::path resolved = fs::weakly_canonical(path, error);
  if (error) return false;
  auto step = resolved.begin();
  // Whole components are compared, not characters: "/srv/app2" is not below "/srv/app", though the
  // text begins the same.
  for (const fs::path& part : root) {
    if (step == resolved.end() || *step != part) return false;
    ++step;
  }
  return true;
}

bool IsServableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 1;
}

}  // namespace common
