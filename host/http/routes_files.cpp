// The routes that serve one file by name: the loader template (plain or with the user's icon) and
// any absolute path that an exported page refers to.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/file_paths.h"
#include "host/http/file_branch.h"
#include "host/icon/loader_icon.h"
#include "common/mime.h"
#include "host/http/routes_handlers.h"
#include "host/core/project_paths.h"
#include "common/url.h"

namespace {

struct IconPatchError {
  int status;
  const char* reason;
  const char* message;
};

IconPatchError IconPatchErrorFor(int code) {
  switch (code) {
    case 2: return {404, "Icon Not Found", "The icon file is missing or empty."};
    case 3: return {500, "Loader Template Missing", "The loader template is missing or empty."};
    case 5: return {500, "Loader Copy Failed", "The loader template could not be copied."};
    case 6: return {500, "Icon Unreadable", "The icon file could not be opened."};
    case 7: return {422, "Icon Not Usable", "The icon file must hold 1 to 64 images that lie within the file."};
    case 8: return {500, "Icon Patch Not Started", "The icon could not be put into the loader copy."};
    case 9:
      return {500, "Icon Not Written", "The icon could not be written into the loader copy (it may be too large)."};
    case 10: return {500, "Patched Loader Unreadable", "The patched loader could not be read back."};
    default: return {500, "Icon Patch Failed", "There was not enough memory to patch the loader."};
  }
}

// A file with `bytes` that nobody else can open and that goes with its last descriptor: a reply read
// slowly then holds one piece of it at a time rather than a copy of it all. An invalid handle when the
// folder takes no such file.
FileHandle UnnamedFileWith(const std::string& folder, std::string_view bytes) {
  FileHandle file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!file) return {};
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return file;
}

}  // namespace

void ReplyIconPatchError(HttpExchange& exchange, int code) {
  const IconPatchError error = IconPatchErrorFor(code);
  const std::string_view message = error.message;
  HttpReplyHead head(error.status, message.size());
  head.reason(error.reason);
  head.add("Content-Type", "text/plain; charset=utf-8");
  head.add("Cache-Control", "no-store");
  if (exchange.send_head(head)) exchange.send_body(message);
}

void HandlePatchLoaderIcon(HttpExchange& exchange, RouteContext& context) {
  constexpr std::string_view kIconPath = "iconpath=";
  const std::string_view query = exchange.request().query;
  const std::string icon =
      query.starts_with(kIconPath) ? common::UrlDecodePath(query.substr(kIconPath.size())) : std::string();
  // An absolute path, or a bare file name that the patch looks up in the compiler's folder.
  if (icon.empty() || !(IsAcceptedAbsolutePath(icon) || IsPlainName(icon))) {
    exchange.reply(403);
    return;
  }
  LoaderIconPlaces places{context.program_dir, context.temp_dir, context.compiler_home ? context.compiler_home() : ""};
  uint64_t size = 0;
  int64_t code = 0;
  const std::optional<std::string> patched = PatchLoaderIcon(icon, places, size, code);
  if (!patched) return ReplyIconPatchError(exchange, static_cast<int>(code));
  HttpReplyHead head(200, patched->size());
  head.add("Content-Type", "application/octet-stream");
  head.add("Cache-Control", "no-store");
  FileHandle file = UnnamedFileWith(context.temp_dir, *patched);
  if (!exchange.send_head(head)) return;
  if (file) exchange.send_file(std::move(file), 0, patched->size());
  else exchange.send_body(*patched);
}

void HandleLoaderFile(HttpExchange& exchange, RouteContext& context) {
  const std::string file = common::UrlDecodePath(exchange.request().last_segment);
  if (!IsPlainName(file)) {
    exchange.reply(400, "The loader file name is not allowed.");
    return;
  }
  const std::string folder = context.program_dir + kLoaderFolder;
  const std::string path = folder + file;
  if (!common::IsServableFile(path) || !common::StaysInside(folder, path)) {
    exchange.reply(404, "The loader file does not exist.");
    return;
  }
  ServeWholeFile(exchange, path, common::HostMimeType(file));
}

void HandleExternalFile(HttpExchange& exchange, RouteContext&) {
  std::string path = NormaliseSeparators(
      common::UrlDecodePath(std::string_view(exchange.request().target).substr(std::string_view("ext:/").size())));
  if (!path.starts_with('/')) path.insert(path.begin(), '/');
  if (!IsAcceptedAbsolutePath(path)) {
    exchange.reply(400, "The path is not allowed.");
    return;
  }
  if (!common::IsServableFile(path)) {
    exchange.reply(404, "The file does not exist.");
    return;
  }
  ServeWholeFile(exchange, path, common::HostMimeType(common::UrlDecodePath(exchange.request().last_segment)));
}
