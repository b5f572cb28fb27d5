/*
 * Makes, fills, merges and compares project folders on disk. The copying and merging functions
 * carry on after an entry fails, log it and return false at the end, so false can mean that part
 * of the work was done. MergePictureFolders gathers stray picture folders into one through
 * MergeEntry and MergeFolder, which call each other down the tree. Folder arguments are joined to
 * names as plain strings, so they must end with '/'.
 */
#include "host/commands/project_files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "host/core/support.h"
#include "runtime/fs.h"
#include "runtime/text.h"

namespace fs = std::filesystem;

bool MakeProjectFolder(const std::string& folder) {
  bool ok = MakeDirectoryExternal(folder);
  // After the first failure the remaining folders are not attempted.
  for (const char* sub : kProjectSubfolders) ok = ok && MakeDirectoryExternal(folder + sub);
  return ok;
}

bool CopyProjectTemplates(const std::string& program_folder, const std::string& project_folder) {
  bool ok = true;
  for (const char* name : kProjectTemplateFolders) {
    std::error_code error;
    if (!fs::is_directory(program_folder + name, error)) continue;
    fs::create_directories(project_folder + name, error);
    // Files the project already has win over the template's, so a repeated call does not undo the
    // user's changes. Links are copied as links.
    fs::copy(program_folder + name, project_folder + name,
             fs::copy_options::recursive | fs::copy_options::skip_existing | fs::copy_options::copy_symlinks, error);
    if (error) {
      HostLog("template folder not copied: " + program_folder + name + ": " + error.message());
      ok = false;
    }
  }
  return ok;
}

namespace {

bool SameFileBytes(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // If one size cannot be read, file_size gives the largest value and the two differ; if neither
  // can, they are equal and `error` decides.
  if (!fs::is_regular_file(fs::symlink_status(a, error)) || !fs::is_regular_file(fs::symlink_status(b, error)) ||
      fs::file_size(a, error) != fs::file_size(b, error) || error)
    return false;
  std::string x;
  std::string y;
  return rt_file_read_all(a.string(), x) && rt_file_read_all(b.string(), y) && x == y;
}

bool Moved(const fs::path& from, const fs::path& to) {
  std::error_code error;
  // A rename cannot cross file systems; the entry then stays where it was and counts as a failure.
  fs::rename(from, to, error);
  if (error) HostLog("picture not moved: " + from.string() + " -> " + to.string() + ": " + error.message());
  return !error;
}

bool MergeFolder(const fs::path& from, const fs::path& to);

// Puts `entry` at `target`: moved where nothing stands there, merged into a folder there, dropped
// where the same bytes stand there.
bool MergeEntry(const fs::path& entry, const fs::path& target) {
  std::error_code step;
  const fs::file_status source = fs::symlink_status(entry, step);
  const fs::file_status there = fs::symlink_status(target, step);
  // The status of the link itself is asked, so a dangling link at the target also counts as
  // present. Without this test the rename could silently replace a file there.
  if (!fs::exists(there)) return Moved(entry, target);
  if (fs::is_directory(source) && fs::is_directory(there)) {
    const bool ok = MergeFolder(entry, target);
    fs::remove(entry, step);  // only when emptied
    return ok;
  }
  // The target keeps its copy and the duplicate is deleted; a failed deletion reports false.
  if (SameFileBytes(entry, target)) return fs::remove(entry, step);
  // A different picture of the same name: it stays where a design that names it finds it.
  HostLog("picture left in place, another of its name is in " + target.parent_path().string() + ": " + entry.string());
  return false;
}

// Moves what `from` holds into the folder `to`, folder by folder.
bool MergeFolder(const fs::path& from, const fs::path& to) {
  std::error_code error;
  // Listed in full first, because the moves below change the folder being read.
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  if (error) return false;
  bool ok = true;
  // MergeEntry stands before `&& ok` so that it runs even after an earlier failure.
  for (const fs::path& entry : entries) ok = MergeEntry(entry, to / entry.filename()) && ok;
  return ok;
}

}  // namespace

bool MergePictureFolders(const std::string& project_folder) {
  std::error_code error;
  std::vector<std::string> others;
  for (fs::directory_iterator it(project_folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code step;
    if (name != kPictureFolder && IsPictureFolderName(name) && fs::is_directory(fs::symlink_status(it->path(), step)))
      others.push_back(name);
  }
  // Where two folders hold different pictures of one name, the first to arrive keeps the place;
  // sorting makes that independent of the disk's listing order.
  std::sort(others.begin(), others.end());
  const fs::path pictures = project_folder + kPictureFolder;
  bool ok = !error;
  // If the picture folder does not exist yet, the first of the others is simply renamed to it and
  // the rest are merged in.
  for (const std::string& name : others) ok = MergeEntry(project_folder + name, pictures) && ok;
  return ok;
}

bool CopyFolderContents(const std::string& from, const std::string& to, const std::string& skip) {
  std::error_code error;
  fs::create_directories(to, error);
  if (!fs::is_directory(to, error)) return false;
  bool ok = true;
  fs::directory_iterator it(from, error);
  if (error) return !fs::exists(from);  // nothing to copy is no failure
  for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Compared with direct entries only; the same name deeper down is still copied.
    if (name == skip) continue;
    // Kept apart from `error`, which ends the loop: one entry that fails must not stop the others.
    std::error_code step;
    fs::copy(it->path(), to + name,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks,
             step);
    if (step) {
      HostLog("not copied: " + it->path().string() + ": " + step.message());
      ok = false;
    }
  }
  return ok && !error;
}

bool FoldersOverlap(const std::string& a, const std::string& b) {
  std::error_code error;
  // Resolves links and ".." as far as the path exists, so a target folder that is yet to be made
  // can be compared too.
  const fs::path pa = fs::weakly_canonical(a, error);
  if (error) return true;  // unknown: refuse rather than risk copying a folder into itself
  const fs::path pb = fs::weakly_canonical(b, error);
  if (error) return true;
  const auto starts_with = [](const fs::path& whole, const fs::path& start) {
    auto w = whole.begin();
    for (const fs::path& part : start) {
      if (part.empty()) continue;  // the empty last part of a path that ends with '/'
      // Whole parts are compared, not characters: "/a/b" overlaps "/a/b/c" but not "/a/bc".
      if (w == whole.end() || *w != part) return false;
      ++w;
    }
    return true;
  };
  // Tried both ways, since either folder may hold the other; equal folders overlap as well.
  return starts_with(pa, pb) || starts_with(pb, pa);
}

std::string ProjectNameFromPath(const std::string& path) {
  std::string name = rt_path_file_part(path);
  // Lower case serves the comparison only: "/p/Game.QUI" gives "Game". A file named just ".qui"
  // gives "", which callers must expect.
  if (name.size() >= 4 && rt_string_lower(name.substr(name.size() - 4)) == ".qui") name.resize(name.size() - 4);
  return name;
}
