// The routes that store what the page uploads: the standalone program and its assets, project
// documents and project files, the preview page. Bodies are streamed into a temporary file beside
// the target as they arrive and renamed into place only once complete, so a refused, cut or failed
// upload leaves the previous file as it was and nothing half-written behind.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/file_paths.h"
#include "host/core/project_paths.h"
#include "host/http/routes_handlers.h"
#include "host/core/shared_state.h"
#include "host/core/support.h"
#include "host/core/upload_files.h"
#include "common/url.h"
#include "runtime/fs.h"

namespace {

namespace fs = std::filesystem;

bool IsNoSpace(int error) { return error == ENOSPC || error == EDQUOT; }

// The answer when a file could not be written for want of room: the page shows it as it stands.
void ReplyNoSpace(HttpExchange& exchange, const std::string& target) {
  exchange.reply(507, "No space left on the disk: " + target + " was not written.");
}

// What an upload that did not arrive whole is answered. Its temporary file is gone by then, and so
// is anything earlier uploads into that folder left behind. The rest of a body that was refused is
// still taken (the dispatch asked for it), so a client that sends it all before it reads gets this
// answer.
void ReplyUploadFailure(HttpExchange& exchange, BodyStatus status, const TemporaryFile& file,
                        const std::string& target) {
  switch (status) {
    case BodyStatus::Complete: return;
    case BodyStatus::TooLarge: exchange.reply(413, "The upload is larger than this route accepts."); return;
    case BodyStatus::TimedOut:
      exchange.reply(408, "The upload did not arrive in full in time; nothing was written.");
      return;
    case BodyStatus::Closed: exchange.reply(400, "The upload ended early; nothing was written."); return;
    case BodyStatus::Stopped:
      if (IsNoSpace(file.error())) return ReplyNoSpace(exchange, target);
      exchange.reply(500, "The upload could not be written; nothing was changed.");
      return;
  }
}

// Streams the body into `file` while the server goes on with other connections; once it has arrived
// whole, `complete` commits it and replies. On anything short of a whole body the upload is removed
// and the failure answered here; nothing is committed then.
void ReceiveUpload(HttpExchange& exchange, std::unique_ptr<TemporaryFile> upload, const std::string& target,
                   uint64_t limit, int wait_ms, std::function<void(HttpExchange&, TemporaryFile&)> complete) {
  std::shared_ptr<TemporaryFile> file = std::move(upload);
  exchange.read_body(
      limit, wait_ms, [file](std::string_view piece) { return file->write(piece); },
      [file, target, complete = std::move(complete)](HttpExchange& x, BodyStatus status) {
        if (status == BodyStatus::Complete) return complete(x, *file);
        // Gone before the reply: once the client reads it, nothing of the upload is left anywhere.
        file->discard();
        RemoveUploadLeftovers(file->folder());
        ReplyUploadFailure(x, status, *file, target);
      });
}

// Refuses an upload whose declared length is over the limit before anything is created.
bool WithinLimit(HttpExchange& exchange, uint64_t limit) {
  if (exchange.request().content_length <= limit) return true;
  exchange.reply(413, "The upload is larger than this route accepts.");
  return false;
}

// Whether a running process of this user executes the file at `path` (the program being replaced
// is still open): its window would keep showing the old program while the new one is started.
bool IsRunningProgram(const std::string& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string pid = it->path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat exe {};
    if (::stat((it->path() / "exe").c_str(), &exe) == 0 && exe.st_dev == target.st_dev && exe.st_ino == target.st_ino)
      return true;
  }
  return false;
}

// Notes an upload's folder outside the places the start sweeps anyway; a failure costs only the
// clean-up after a crash, so the upload goes on.
void NoteOutsideFolder(const RouteContext& context, const std::string& folder) {
  if (!context.upload_folders_record.empty() && !NoteUploadFolder(context.upload_folders_record, folder))
    HostLog("the upload folder could not be noted for the clean-up after a crash: " + folder);
}

void StartWrittenProgram(RouteContext& context, const std::string& program, const std::string& folder) {
  if (!(context.start_program && context.start_program(program, folder)))
    HostLog("saveexe: the written program could not be started: " + program);
}

}  // namespace

std::string SizeText(const std::string& path) {
  const int64_t size = rt_fs_file_size(path);
  return size < 0 ? "-" + DecimalText(static_cast<uint64_t>(-size)) : DecimalText(static_cast<uint64_t>(size));
}

SaveExeQuery ParseSaveExeQuery(std::string_view query) {
  SaveExeQuery parsed;
  constexpr std::string_view kPath = "path=";
  if (query.starts_with(kPath)) {
    const size_t amp = query.find('&');
    parsed.path = common::UrlDecodePath(
        query.substr(kPath.size(), amp == std::string_view::npos ? query.npos : amp - kPath.size()));
    parsed.autorun = amp != std::string_view::npos && query.substr(amp + 1) == "autorun=1";
  } else {
    parsed.autorun = query == "autorun=1";
  }
  return parsed;
}

void HandleSaveExe(HttpExchange& exchange, RouteContext& context) {
  const SaveExeQuery query = ParseSaveExeQuery(exchange.request().query);
  if (!query.path.empty()) {
    if (!IsAcceptedAbsolutePath(query.path) || query.path.back() == '/') {
      exchange.reply(403, "The standalone program's path is not a usable absolute file path.");
      return;
    }
    context.state->set_standalone_save_path(query.path);
  }
  const std::string target = context.state->standalone_save_path();
  // A cancelled dialog leaves a value that is no path: the same as none.
  if (!IsAcceptedAbsolutePath(target) || target.back() == '/') {
    exchange.reply(400, "No path has been chosen for the standalone program.");
    return;
  }
  if (!WithinLimit(exchange, kStandaloneUploadLimit)) return;
  if (IsRunningProgram(target)) {
    exchange.reply(409, "locked");
    return;
  }

  std::error_code error;
  if (fs::is_directory(target, error)) {
    exchange.reply(409, target +
                            " is a folder: end the path with \"/\" to save the program inside it, or give the "
                            "program's own file name.");
    return;
  }
  const std::string folder = rt_path_dir_part(target);
  const auto cannot_write = [target](HttpExchange& x, const TemporaryFile& file) {
    if (IsNoSpace(file.error())) ReplyNoSpace(x, target);
    else if (rt_fs_file_size(target) >= 0) x.reply(409, "locked");
    else x.reply(500, "The standalone program cannot be created at " + target + ".");
  };
  if (!fs::is_directory(folder, error)) MakeDirectoryExternal(folder);
  NoteOutsideFolder(context, folder);
  auto file = std::make_unique<TemporaryFile>();
  if (!file->open(target, 0755)) {
    RemoveUploadLeftovers(folder);
    return cannot_write(exchange, *file);
  }
  ReceiveUpload(
      exchange, std::move(file), target, kStandaloneUploadLimit, context.standalone_body_wait_ms,
      [&context, target, folder, autorun = query.autorun, cannot_write](HttpExchange& x, TemporaryFile& written) {
        if (!written.commit()) {
          RemoveUploadLeftovers(folder);
          return cannot_write(x, written);
        }
        context.standalone_output_folder = folder;
        context.standalone_output_program = target;
        x.reply(200, "ok");
        if (autorun) StartWrittenProgram(context, target, folder);
      });
}

void HandleSaveAsset(HttpExchange& exchange, RouteContext& context) {
  const std::string rel = NormaliseSeparators(
      common::UrlDecodePath(std::string_view(exchange.request().target).substr(std::string_view("saveasset/").size())));
  const std::string folder = context.standalone_output_folder;
  if (folder.empty() || !common::IsSafeRelativePath(rel) || rel.back() == '/') {
    exchange.reply(403);
    return;
  }
  if (!WithinLimit(exchange, kStandaloneUploadLimit)) return;
  const std::string target = folder + rel;
  auto file = std::make_unique<TemporaryFile>();
  const bool inside = MakeFolderInside(folder, rt_path_dir_part(target)) && common::StaysInside(folder, target);
  if (inside) NoteOutsideFolder(context, rt_path_dir_part(target));
  if (!inside || !file->open(target, 0644)) {
    if (IsNoSpace(file->error())) return ReplyNoSpace(exchange, target);
    exchange.reply(500, "The asset cannot be created at " + target + ".");
    return;
  }
  // The program's last file may carry its start, so that it never starts before its files are there.
  const bool autorun = exchange.request().query == "autorun=1";
  ReceiveUpload(exchange, std::move(file), target, kStandaloneUploadLimit, context.standalone_body_wait_ms,
                [&context, target, autorun](HttpExchange& x, TemporaryFile& written) {
                  if (!written.commit()) {
                    RemoveUploadLeftovers(written.folder());
                    if (IsNoSpace(written.error())) return ReplyNoSpace(x, target);
                    return static_cast<void>(x.reply(500, "The asset cannot be written at " + target + "."));
                  }
                  x.reply(200, "ok");
                  if (autorun)
                    StartWrittenProgram(context, context.standalone_output_program, context.standalone_output_folder);
                });
}

std::string SaveTarget(std::string_view rest, const ProjectsPlace& place) {
  const std::string& projects = place.folder;
  if (projects.empty() || projects.back() != '/') return {};
  // The project's name is decoded once and passes the one name rule, as in new and rename/: a name
  // that holds the text "%2F" is a name like any other.
  const size_t slash = rest.find('/');
  const std::string project = common::UrlDecode(rest.substr(0, slash));
  if (!IsPlainName(project)) return {};
  // The project document.
  if (slash == std::string_view::npos) return place.document_of(project);
  // A file of the project folder (also "<project>.fnjs/<node id>.js", the flow's code files).
  const std::string rel = NormaliseSeparators(common::UrlDecode(rest.substr(slash + 1)));
  if (!common::IsSafeRelativePath(rel) || rel.back() == '/') return {};
  // Pictures go into the project's one picture folder, however the page spells it.
  return projects + project + "/" + InPictureFolder(rel);
}

std::string SaveRefusalText(const std::string& folder, const std::string& target, int error_number) {
  std::error_code error;
  if (fs::is_directory(target, error)) return target + " is a folder: no file can be written in its place.";
  fs::path place = fs::path(folder).lexically_normal();
  if (!place.has_filename()) place = place.parent_path();
  // The deepest part of the folder's path that is there: a file there stands where a folder is needed.
  fs::path there = place;
  while (!fs::exists(fs::symlink_status(there, error)) && there.has_relative_path()) there = there.parent_path();
  if (fs::exists(there, error) && !fs::is_directory(there, error))
    return there.string() + " is a file, not a folder: " + target + " was not written.";
  const std::string why = error_number != 0 ? " (" + std::generic_category().message(error_number) + ")" : "";
  return "The folder " + place.string() + " cannot be written" + why + ": " + target + " was not written.";
}

void HandleSave(HttpExchange& exchange, RouteContext& context) {
  const ProjectsPlace place = context.state->projects_place();
  const std::string target =
      SaveTarget(std::string_view(exchange.request().target).substr(std::string_view("save/").size()), place);
  const std::string folder = rt_path_dir_part(target);
  if (target.empty() || !ProjectPathInside(place, folder) || !ProjectPathInside(place, target)) {
    exchange.reply(403);
    return;
  }
  if (!WithinLimit(exchange, kProjectUploadLimit)) return;

  // A folder that a moment ago was busy (a sync tool, an indexer) may take a little time.
  auto file = std::make_unique<TemporaryFile>();
  bool opened = false;
  for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(context.save_retry_pause_ms));
    opened = MakeFolderInside(place.folder, folder) && file->open(target, 0644);
  }
  std::error_code error;
  if (!opened || fs::is_directory(target, error)) {
    file->discard();
    RemoveUploadLeftovers(folder);
    if (IsNoSpace(file->error())) return ReplyNoSpace(exchange, target);
    exchange.reply(500, SaveRefusalText(folder, target, file->error()));
    return;
  }
  ReceiveUpload(exchange, std::move(file), target, kProjectUploadLimit, context.project_body_wait_ms,
                [folder, target](HttpExchange& x, TemporaryFile& written) {
                  if (!written.commit()) {
                    RemoveUploadLeftovers(written.folder());
                    if (IsNoSpace(written.error())) return ReplyNoSpace(x, target);
                    return static_cast<void>(x.reply(500, SaveRefusalText(folder, target, written.error())));
                  }
                  x.reply(200, "saved");
                });
}

void HandlePreview(HttpExchange& exchange, RouteContext& context) {
  if (!WithinLimit(exchange, kPreviewUploadLimit)) return;
  std::string folder = context.temp_dir;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  auto file = std::make_unique<TemporaryFile>();
  const std::string target = folder + kPreviewFileName;
  if (folder.empty() || !file->open(target, 0644)) {
    RemoveUploadLeftovers(folder);
    exchange.reply(IsNoSpace(file->error()) ? 507 : 500);
    return;
  }
  ReceiveUpload(exchange, std::move(file), target, kPreviewUploadLimit, context.project_body_wait_ms,
                [](HttpExchange& x, TemporaryFile& written) {
                  if (!written.commit()) {
                    RemoveUploadLeftovers(written.folder());
                    return static_cast<void>(x.reply(IsNoSpace(written.error()) ? 507 : 500));
                  }
                  x.reply(200, "ok");
                });
}
