/*
 * Puts a user's icon into a private copy of the loader template and hands back the finished bytes.
 * The copy is written first, the icon's directory is checked, and its images and their group are
 * then collected in memory through a begin, update, end sequence. Begin reads the resources at the
 * end of the file, updates change the in-memory list, and a non-discarded end rewrites the file's
 * tail. The result is read back from disk before the copy is deleted.
 */
#include "host/icon/loader_icon.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "common/program_resources.h"
#include "runtime/fs.h"
#include "runtime/text.h"
#include "runtime/time.h"

// Holds a path, not an open descriptor: the file is opened once to read and again at the end to
// write, so an abandoned update leaves it untouched.
struct ResourceUpdate {
  std::string path;
  uint64_t base = 0;  // where the file's resources begin (its length without them)
  std::vector<common::ProgramResource> resources;
};

// Defined here because deleting needs the complete type, which the header only declares.
void ResourceUpdateDeleter::operator()(ResourceUpdate* update) const { delete update; }

namespace {

// Removes the temporary copy on every way out once it was made.
class CopyGuard {
public:
  explicit CopyGuard(std::string path) : path_(std::move(path)) {}
  // The guard is created after the exclusive open has succeeded, so it can't delete a file that
  // this call did not make.
  ~CopyGuard() { ::unlink(path_.c_str()); }
  CopyGuard(const CopyGuard&) = delete;
  CopyGuard& operator=(const CopyGuard&) = delete;

private:
  std::string path_;
};

// Low byte first: 0x34 0x12 gives 0x1234. The unsigned casts keep a byte of 0x80 or more from
// sign-extending over the other one. The caller checks the bounds.
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(U16(b, at)) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

}  // namespace

ResourceUpdateHandle BeginResourceUpdate(const std::string& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // A folder can be opened read-only too, hence the test for a regular file.
  if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  ResourceUpdateHandle update(new ResourceUpdate);
  update->path = path;
  const auto size = static_cast<uint64_t>(info.st_size);
  update->base = size;
  if (size < common::kResourceTrailerSize) return update;
  std::string trailer(common::kResourceTrailerSize, '\0');
  if (!rt_file_read_at(file.get(), trailer.data(), trailer.size(), size - trailer.size())) return nullptr;
  const uint64_t length = common::ResourceBlockLength(trailer, size);
  // No block at the end: the update starts empty and base stays at the file's length, so the new
  // block is appended.
  if (length == 0) return update;
  std::string block(static_cast<size_t>(length), '\0');
  if (!rt_file_read_at(file.get(), block.data(), block.size(), size - length)) return nullptr;
  auto resources = common::ReadResourceBlock(block);
  if (!resources) return nullptr;
  // The length covers the block up to the end of the file: 1000 bytes with a 200-byte block give
  // base 800.
  update->base = size - length;
  update->resources = std::move(*resources);
  return update;
}

bool UpdateResource(ResourceUpdate& update, uint16_t type, uint16_t id, uint16_t language, const void* data,
                    size_t size) {
  common::ProgramResource* same = nullptr;
  // Counts the new data plus all entries that stay. Replacing 50 bytes by 70 beside an entry of
  // 100 gives 170 bytes, and the entry count doesn't grow.
  uint64_t data_bytes = size;
  for (common::ProgramResource& r : update.resources) {
    if (r.type == type && r.id == id && r.language == language) same = &r;
    else data_bytes += r.data.size();
  }
  if (!common::ResourceBlockFits(update.resources.size() + (same ? 0 : 1), data_bytes)) return false;
  std::string bytes(static_cast<const char*>(data), size);
  if (same) same->data = std::move(bytes);
  else update.resources.push_back({type, id, language, std::move(bytes)});
  return true;
}

bool EndResourceUpdate(ResourceUpdateHandle update, bool discard) {
  if (!update) return false;
  if (discard) return true;
  // Built before the file is opened for writing, so a block that can't be built leaves the file as
  // it was.
  const auto block = common::WriteResourceBlock(update->resources);
  if (!block) return false;
  FileHandle file(::open(update->path.c_str(), O_WRONLY | O_CLOEXEC));
  if (!file) return false;
  // From here on a failure leaves the file without its old block, so the caller must not use it
  // after a false result.
  if (::ftruncate(file.get(), static_cast<off_t>(update->base)) != 0) return false;
  if (!rt_file_write_at(file.get(), block->data(), block->size(), update->base)) return false;
  return ::fsync(file.get()) == 0;
}

std::optional<std::string> PatchLoaderIcon(const std::string& icon_path, const LoaderIconPlaces& places, uint64_t& size,
                                           int64_t& code) {
  size = 0;
  const auto fail = [&code](int64_t reason) {
    code = reason;
    return std::optional<std::string>();
  };
  try {
    // An icon given by its bare name comes from the outside compiler's folder.
    std::string icon = icon_path;
    // Without a compiler folder a bare name becomes empty and ends as kIconPatchNoIcon; a path
    // with a slash is taken as it is.
    if (!icon.empty() && icon.find('/') == std::string::npos)
      icon = places.compiler_home.empty() ? "" : places.compiler_home + icon;
    if (icon.empty() || rt_fs_file_size(icon) <= 0) return fail(kIconPatchNoIcon);

    const std::string template_path = places.program_dir + kLoaderTemplatePath;
    if (rt_fs_file_size(template_path) <= 0) return fail(kIconPatchNoTemplate);
    std::string loader;
    if (!rt_file_read_all(template_path, loader) || loader.empty()) return fail(kIconPatchNoTemplate);

    // A name of its own per call (milliseconds and a random number), created exclusively: never an
    // earlier call's copy, never a file someone placed there.
    const std::string copy = places.temp_dir + "quorlin_loader_icon_" + std::to_string(rt_time_elapsed_ms()) + "_" +
                             rt_random_hex(4) + ".tmp";
    FileHandle out(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out) return fail(kIconPatchCopyFailed);
    CopyGuard guard(copy);
    const bool copied = rt_file_write_at(out.get(), loader.data(), loader.size(), 0);
    // Let go before the update, which opens the copy by its path.
    out = FileHandle();
    if (!copied) return fail(kIconPatchCopyFailed);
    loader = std::string();

    std::string ico;
    if (!rt_file_read_all(icon, ico)) return fail(kIconPatchIconUnreadable);
    // The directory: a 6-byte head and 16 bytes per image, all inside the file.
    if (ico.size() < 6) return fail(kIconPatchIconUnusable);
    // Read as signed, so a count of 0x8000 or more turns negative and is refused below.
    const int count = static_cast<int16_t>(U16(ico, 4));
    if (count < 1 || count > static_cast<int>(common::kIconMaxImages) ||
        ico.size() < common::kIconFileHeaderSize + common::kIconFileEntrySize * static_cast<size_t>(count))
      return fail(kIconPatchIconUnusable);

    std::string group(common::kIconGroupHeaderSize + common::kIconGroupEntrySize * static_cast<size_t>(count), '\0');
    group[2] = 1;
    // One byte is enough because the count was limited above; the high byte stays zero from the
    // fill.
    group[4] = static_cast<char>(count);

    ResourceUpdateHandle update = BeginResourceUpdate(copy);
    if (!update) return fail(kIconPatchBeginFailed);
    for (int i = 0; i < count; ++i) {
      const size_t entry = common::kIconFileHeaderSize + common::kIconFileEntrySize * static_cast<size_t>(i);
      const uint64_t bytes = U32(ico, entry + 8);
      const uint64_t offset = U32(ico, entry + 12);
      // Both values are 32-bit numbers held in 64 bits, so the sum can't wrap round and pass as a
      // small one.
      if (bytes == 0 || offset + bytes > ico.size()) {
        EndResourceUpdate(std::move(update), true);
        return fail(kIconPatchIconUnusable);
      }
      const size_t at = common::kIconGroupHeaderSize + common::kIconGroupEntrySize * static_cast<size_t>(i);
      // Twelve bytes replace twelve, so the later entries keep their places. The file entry's last
      // field, the image offset, is left out; the group names its image by id instead.
      group.replace(at, 12, ico, entry, 12);  // width .. data size, as in the file
      // Must equal the id the image is stored under just below: the first image is 1 in both.
      group[at + 12] = static_cast<char>(i + 1);
      group[at + 13] = 0;
      if (!UpdateResource(*update, common::kIconResourceImage, static_cast<uint16_t>(i + 1), 0, ico.data() + offset,
                          bytes)) {
        EndResourceUpdate(std::move(update), true);
        return fail(kIconPatchWriteFailed);
      }
    }
    // Comes after the loop because the group's entries are complete only then.
    if (!UpdateResource(*update, common::kIconResourceGroup, 1, 0, group.data(), group.size())) {
      EndResourceUpdate(std::move(update), true);
      return fail(kIconPatchWriteFailed);
    }
    // A copy the update did not reach is no patched loader.
    if (!EndResourceUpdate(std::move(update), false)) return fail(kIconPatchWriteFailed);

    std::string patched;
    if (!rt_file_read_all(copy, patched) || patched.empty()) return fail(kIconPatchReadBackFailed);
    size = patched.size();
    return patched;
  } catch (const std::bad_alloc&) {
    size = 0;
    return std::nullopt;
  }
}
