// The name rule, argument checks and link-aware containment.
#include "host/core/project_paths.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/file_paths.h"
#include "common/script.h"
#include "host/core/shared_state.h"

namespace fs = std::filesystem;

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

std::string NormaliseSeparators(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

// Whether the file system of `folder` finds a name spelt in other letter cases: a folder made there
// under a lower-case name is looked for under its upper-case one. Where nothing can be made, it is
// taken to ignore case: a name is then refused rather than risked. (The probe is named like the
// imports' work folders, which the picker passes over and a start clears away.)
static bool FolderIgnoresCase(const std::string& folder) {
  std::string probe = folder + ".quorlin-case-XXXXXX";
  if (!::mkdtemp(probe.data())) return true;
  std::string upper = probe;
  for (size_t i = folder.size(); i < upper.size(); ++i)
    if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
  struct stat made {};
  struct stat found {};
  const bool same = ::stat(probe.c_str(), &made) == 0 && ::stat(upper.c_str(), &found) == 0 &&
                    made.st_dev == found.st_dev && made.st_ino == found.st_ino;
  ::rmdir(probe.c_str());
  return same;
}

bool IsCodeFolderName(std::string_view name, const std::string& projects_folder) {
  const std::string_view suffix = kCodeFolderSuffix;
  if (name.size() < suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  return end == suffix || (EqualsNoCase(end, suffix) && FolderIgnoresCase(projects_folder));
}

std::string CodeFolderNameToastScript(const std::string& name) {
  const std::string shown = common::JsString(name);
  return "if (typeof showToast === 'function') showToast(typeof t === 'function' ? "
         "t('toast.projectNameCodeFolder', {name: " +
         shown + "}) : " +
         common::JsString("\"" + name + "\" cannot name a project: a name ending in \"" + kCodeFolderSuffix +
                          "\" is kept for a project's code folder.") +
         ", 'error', 6000);";
}

bool IsAcceptedAbsolutePath(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = path.find_first_of("/\\", start);
    const std::string_view segment = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
    if (segment == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

bool ProjectPathInside(const ProjectsPlace& place, const std::string& path) {
  return !place.folder.empty() && common::StaysInside(place.folder, path);
}

bool MakeFolderInside(const std::string& root, const std::string& folder) {
  // Checked before creating (a link on the way must not get folders made behind it) and after (the
  // folders that now exist are what counts).
  if (!common::StaysInside(root, folder)) return false;
  std::error_code error;
  fs::create_directories(folder, error);
  return fs::is_directory(folder, error) && common::StaysInside(root, folder);
}

static std::string FindInProject(const std::string& root, const std::string& project_folder, const std::string& rel,
                                 bool (*wanted)(const std::string&)) {
  const auto usable = [&](const std::string& path) { return wanted(path) && common::StaysInside(root, path); };
  const std::string exact = project_folder + rel;
  if (usable(exact)) return exact;

  const size_t slash = rel.find('/');
  const std::string_view first = std::string_view(rel).substr(0, slash);
  const std::string after = slash == std::string::npos ? std::string() : rel.substr(slash);
  std::vector<std::string> candidates;
  std::error_code error;
  for (fs::directory_iterator it(project_folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;
    if (name != first && EqualsNoCase(name, first) && it->is_directory(ignored)) candidates.push_back(name);
  }
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& name : candidates)
    if (const std::string path = project_folder + name + after; usable(path)) return path;
  return {};
}

std::string FindProjectFile(const std::string& root, const std::string& project_folder, const std::string& rel) {
  return FindInProject(root, project_folder, rel, common::IsServableFile);
}

std::string FindProjectFolder(const std::string& root, const std::string& project_folder, const std::string& rel) {
  if (rel.empty())
    return common::StaysInside(root, project_folder) && IsFolder(project_folder) ? project_folder : std::string();
  return FindInProject(root, project_folder, rel, IsFolder);
}

bool IsPictureFolderName(std::string_view name) { return EqualsNoCase(name, kPictureFolder); }

// Where the picture folder's name in `rel` ends (its slash), or npos when `rel` is not in it.
static size_t PictureFolderEnd(std::string_view rel) {
  const size_t slash = rel.find('/');
  return slash != std::string_view::npos && IsPictureFolderName(rel.substr(0, slash)) ? slash : std::string_view::npos;
}

std::string InPictureFolder(const std::string& rel) {
  const size_t slash = PictureFolderEnd(rel);
  return slash == std::string::npos ? rel : kPictureFolder + rel.substr(slash);
}

std::string FindProgramPicture(const std::string& program_folder, const std::string& rel) {
  if (PictureFolderEnd(rel) == std::string::npos) return {};
  return FindProjectFile(program_folder, program_folder, rel);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
