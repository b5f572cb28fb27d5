#include "host/zip/project_zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/project_paths.h"
#include "host/core/support.h"
#include "host/core/upload_files.h"
#include "common/url.h"
#include "runtime/fs.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlock = 64 * 1024;

// Entry names are UTF-8 in both directions, whatever locale the program or a test runs under:
// libarchive converts names through the thread's character set, so it is UTF-8 while a zip is open.
class Utf8Names {
public:
  Utf8Names() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (locale_) previous_ = uselocale(locale_);
  }
  ~Utf8Names() {
    if (!locale_) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

private:
  locale_t locale_;
  locale_t previous_ = static_cast<locale_t>(0);
};

struct ArchiveFree {
  void operator()(archive* a) const {
    if (archive_read_free(a) != ARCHIVE_OK) HostLog("zip: a reader was not freed cleanly");
  }
};
struct ArchiveWriteFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using Reader = std::unique_ptr<archive, ArchiveFree>;
using Writer = std::unique_ptr<archive, ArchiveWriteFree>;
using Entry = std::unique_ptr<archive_entry, EntryFree>;

std::string ArchiveError(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown error";
}

Reader OpenReader(const std::string& zip_path, std::string& error) {
  Reader reader(archive_read_new());
  if (!reader) {
    error = "out of memory";
    return nullptr;
  }
  archive_read_support_format_zip(reader.get());
  if (archive_read_open_filename(reader.get(), zip_path.c_str(), kBlock) != ARCHIVE_OK) {
    error = ArchiveError(reader.get());
    return nullptr;
  }
  return reader;
}

// One record of the zip's central directory, as declared (nothing of it is trusted for writing).
struct DirectoryRecord {
  std::string name;
  uint64_t packed = 0;
  uint64_t size = 0;
  bool special = false;  // a Unix link, FIFO, device or socket: never unpacked
};

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) { return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16); }
uint64_t Le64(const unsigned char* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

bool ReadAt(int fd, uint64_t offset, size_t size, std::vector<unsigned char>& out) {
  out.resize(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, out.data() + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// The central directory: where it lies and how many records it declares, read from its end records
// (the zip64 ones when present). Nothing but the directory is read, so a refusal costs no unpacking.
std::string ReadDirectory(const std::string& zip_path, const ZipLimits& limits, std::vector<DirectoryRecord>& records,
                          std::string& refusal) {
  FileHandle file(::open(zip_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!file || ::fstat(file.get(), &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  const uint64_t length = static_cast<uint64_t>(info.st_size);
  constexpr size_t kEndRecord = 22;
  if (length < kEndRecord) return "too short for a zip";
  const uint64_t tail_size = std::min<uint64_t>(length, kEndRecord + 0xFFFF);
  std::vector<unsigned char> tail;
  if (!ReadAt(file.get(), length - tail_size, tail_size, tail)) return "cannot be read";
  size_t end = std::string::npos;
  for (size_t i = tail_size - kEndRecord + 1; i-- > 0;)
    if (Le32(&tail[i]) == 0x06054b50 && i + kEndRecord + Le16(&tail[i + 20]) <= tail_size) {
      end = i;
      break;
    }
  if (end == std::string::npos) return "no zip directory was found";
  uint64_t count = Le16(&tail[end + 10]);
  uint64_t dir_size = Le32(&tail[end + 12]);
  uint64_t dir_offset = Le32(&tail[end + 16]);
  const uint64_t end_offset = length - tail_size + end;
  if (end >= 20 && Le32(&tail[end - 20]) == 0x07064b50) {
    std::vector<unsigned char> z64;
    if (!ReadAt(file.get(), Le64(&tail[end - 12]), 56, z64) || Le32(z64.data()) != 0x06064b50)
      return "its zip64 directory is damaged";
    count = Le64(&z64[32]);
    dir_size = Le64(&z64[40]);
    dir_offset = Le64(&z64[48]);
  }
  if (count > limits.entries) {
    refusal =
        "the zip holds " + std::to_string(count) + " entries; a project may hold " + std::to_string(limits.entries);
    return {};
  }
  // A record takes at least 46 bytes.
  if (dir_offset > end_offset || dir_size > end_offset - dir_offset || dir_size < count * 46)
    return "its directory is damaged";
  std::vector<unsigned char> dir;
  if (!ReadAt(file.get(), dir_offset, static_cast<size_t>(dir_size), dir)) return "its directory cannot be read";
  records.clear();
  records.reserve(static_cast<size_t>(count));
  size_t at = 0;
  while (at + 46 <= dir.size() && Le32(&dir[at]) == 0x02014b50) {
    const unsigned char* r = &dir[at];
    const size_t name_size = Le16(r + 28), extra_size = Le16(r + 30), comment_size = Le16(r + 32);
    if (at + 46 + name_size + extra_size + comment_size > dir.size()) return "its directory is damaged";
    DirectoryRecord record;
    record.name.assign(reinterpret_cast<const char*>(r + 46), name_size);
    record.packed = Le32(r + 20);
    record.size = Le32(r + 24);
    // Made on Unix: the mode is in the high half of the external attributes.
    const uint32_t mode = (r[5] == 3) ? (Le32(r + 38) >> 16) : 0;
    // Only the type bits count: many writers leave them out for plain files.
    record.special = (mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode);
    // The zip64 extra field holds the sizes that did not fit, in this order.
    for (size_t e = 0; e + 4 <= extra_size;) {
      const unsigned char* x = r + 46 + name_size + e;
      const size_t field = Le16(x + 2);
      if (e + 4 + field > extra_size) break;
      if (Le16(x) == 0x0001) {
        size_t v = 4;
        if (record.size == 0xFFFFFFFF && v + 8 <= 4 + field) record.size = Le64(x + v), v += 8;
        if (record.packed == 0xFFFFFFFF && v + 8 <= 4 + field) record.packed = Le64(x + v);
      }
      e += 4 + field;
    }
    records.push_back(std::move(record));
    at += 46 + name_size + extra_size + comment_size;
    if (records.size() > limits.entries) break;
  }
  if (records.size() > limits.entries) {
    refusal = "the zip holds more than " + std::to_string(limits.entries) + " entries";
    return {};
  }
  uint64_t total = 0;
  for (const DirectoryRecord& record : records) {
    if (record.special || (!record.name.empty() && record.name.back() == '/')) continue;
    if (record.size > limits.entry_bytes) {
      refusal = "a file in the zip is larger than a project file may be (" + record.name + ")";
      return {};
    }
    total += record.size;
    if (total > limits.total_bytes) {
      refusal = "the zip unpacks to more than a project may hold";
      return {};
    }
    if (record.size > (1u << 20) && record.size / std::max<uint64_t>(record.packed, 1) > limits.ratio) {
      refusal = "a file in the zip is packed beyond any real file's ratio (" + record.name + ")";
      return {};
    }
  }
  return {};
}

// Names the directory marks as links, FIFOs, devices or sockets: however the entry itself reads,
// none of them is unpacked.
std::unordered_set<std::string> SpecialNames(const std::vector<DirectoryRecord>& records) {
  std::unordered_set<std::string> out;
  for (const DirectoryRecord& record : records)
    if (record.special) out.insert(record.name);
  return out;
}

// The entry's name as UTF-8 ("" when it has none that converts).
std::string EntryName(archive_entry* entry) {
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
  if (const char* raw = archive_entry_pathname(entry)) return raw;
  return {};
}

bool IsRegularFileEntry(archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr &&
         archive_entry_symlink(entry) == nullptr;
}

// A relative path whose every segment is a plain name: it names something below the folder it is
// joined to and nothing else.
bool IsPlainRelativePath(const std::string& rel) {
  if (rel.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t slash = rel.find('/', start);
    const std::string segment = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!IsPlainName(segment)) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

bool IsPackedTemporary(const std::string& file_name) {
  return IsUploadTemporaryName(file_name) || file_name.ends_with(kTemporaryFileSuffix);
}

bool AddFile(archive* zip, const std::string& disk_path, const std::string& entry_name, std::string& error) {
  const int fd = ::open(disk_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "cannot read " + disk_path + ": " + std::strerror(errno);
    return false;
  }
  FileHandle file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "not a regular file: " + disk_path;
    return false;
  }
  Entry entry(archive_entry_new());
  archive_entry_set_pathname_utf8(entry.get(), entry_name.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  archive_entry_set_size(entry.get(), info.st_size);
  archive_entry_set_mtime(entry.get(), info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  if (archive_write_header(zip, entry.get()) != ARCHIVE_OK) {
    error = "cannot add " + entry_name + ": " + ArchiveError(zip);
    return false;
  }
  // Exactly the size the header announced: a file that changes meanwhile fails the export.
  std::vector<char> buffer(kBlock);
  int64_t left = info.st_size;
  while (left > 0) {
    const ssize_t n = ::read(fd, buffer.data(), static_cast<size_t>(std::min<int64_t>(left, kBlock)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || archive_write_data(zip, buffer.data(), static_cast<size_t>(n)) != n) {
      error = "cannot pack " + disk_path;
      return false;
    }
    left -= n;
  }
  return true;
}

// PackDirectoryTree: every regular file below `folder` under `prefix` + its relative path, in name
// order; links are never followed and files named `excluded` are left out at any depth.
bool PackDirectoryTree(archive* zip, const std::string& folder, const std::string& prefix, const std::string& excluded,
                       std::string& error) {
  std::vector<fs::directory_entry> entries;
  std::error_code code;
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) entries.push_back(*it);
  if (code) {
    error = "cannot list " + folder + ": " + code.message();
    return false;
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    const fs::file_status status = entry.symlink_status(code);
    if (code) continue;
    if (fs::is_directory(status)) {
      if (!PackDirectoryTree(zip, folder + name + "/", prefix + name + "/", excluded, error)) return false;
    } else if (fs::is_regular_file(status) && name != excluded && !IsPackedTemporary(name)) {
      if (!AddFile(zip, folder + name, prefix + name, error)) return false;
    }
  }
  return true;
}

// Makes every folder of `rel` (a plain relative path) below `root`; false when one exists as
// something else than a folder (a file, a link).
bool MakeFoldersBelow(const std::string& root, const std::string& rel) {
  std::string path = root;
  size_t start = 0;
  while (start < rel.size()) {
    const size_t slash = rel.find('/', start);
    path += rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start + 1);
    if (slash == std::string::npos) path += '/';
    if (::mkdir(path.c_str(), 0755) != 0) {
      struct stat info {};
      if (errno != EEXIST || ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

enum class WriteResult { Written, Unwritable, Failed };

// Writes the entry's data to `path`, counting against the limits. Unwritable: the path cannot be a
// file (a folder of that name, a parent that is a file); Failed: the zip or the disk failed, or a
// limit was passed (`error` says which).
WriteResult WriteEntry(archive* zip, const std::string& path, const ZipLimits& limits, uint64_t& total,
                       std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EISDIR || errno == ENOTDIR || errno == ELOOP) return WriteResult::Unwritable;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return WriteResult::Failed;
  }
  FileHandle file(fd);
  std::vector<char> buffer(kBlock);
  uint64_t written = 0;
  while (true) {
    const la_ssize_t n = archive_read_data(zip, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      error = "the zip cannot be read: " + ArchiveError(zip);
      return WriteResult::Failed;
    }
    written += static_cast<uint64_t>(n);
    total += static_cast<uint64_t>(n);
    if (written > limits.entry_bytes || total > limits.total_bytes) {
      error = written > limits.entry_bytes ? "a file in the zip is larger than a project file may be"
                                           : "the zip unpacks to more than a project may hold";
      return WriteResult::Failed;
    }
    const char* data = buffer.data();
    size_t left = static_cast<size_t>(n);
    while (left > 0) {
      const ssize_t w = ::write(fd, data, left);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return WriteResult::Failed;
      }
      data += w;
      left -= static_cast<size_t>(w);
    }
  }
  // No sync here: the whole work folder reaches the disk with one sync once every file is written
  // (which also reports a write-back that failed).
  return WriteResult::Written;
}

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

void RemoveTree(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
  if (error) HostLog("zip: not removed: " + path + ": " + error.message());
}

// Counts how deep a JSON text nests, stopping the parse as soon as it passes the limit.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
public:
  explicit DepthCheck(int limit) : limit_(limit) {}
  bool too_deep = false;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return --depth_, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
  bool enter() {
    if (++depth_ <= limit_) return true;
    too_deep = true;
    return false;
  }
  int limit_;
  int depth_ = 0;
};

// The text the page's String() makes of a number (ECMAScript's Number::toString): the shortest digits
// that read back as the same double, written plainly from 1e-6 up to 1e21 and with an exponent beyond.
std::string PageNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";
  const std::string sign = value < 0 ? "-" : "";
  char buffer[64];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
  const std::string_view text(buffer, static_cast<size_t>(end - buffer));  // "d.ddde+xx"
  const size_t e = text.find('e');
  std::string digits(text.substr(0, e));
  std::erase(digits, '.');
  const int k = static_cast<int>(digits.size());
  const int n = std::stoi(std::string(text.substr(e + 1))) + 1;  // digits before the decimal point
  if (k <= n && n <= 21) return sign + digits + std::string(static_cast<size_t>(n - k), '0');
  if (0 < n && n <= 21)
    return sign + digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
  if (-6 < n && n <= 0) return sign + "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  return sign + digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "") + "e" + (n > 0 ? "+" : "-") +
         std::to_string(std::abs(n - 1));
}

// Appends the text the page's String() makes of a JSON value: arrays joined with commas (null as
// nothing), objects as "[object Object]". False where String() throws: an object with a "toString"
// of its own, which JSON cannot make a function.
bool AppendPageText(const nlohmann::json& value, std::string& out) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return true;
    case nlohmann::json::value_t::string: out += value.get_ref<const std::string&>(); return true;
    case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return true;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: out += PageNumberText(value.get<double>()); return true;
    case nlohmann::json::value_t::array:
      for (size_t i = 0; i < value.size(); ++i) {
        if (i) out += ',';
        if (!AppendPageText(value[i], out)) return false;
      }
      return true;
    case nlohmann::json::value_t::object:
      if (value.contains("toString")) return false;
      out += "[object Object]";
      return true;
    default: return false;
  }
}

// JavaScript's trim() would leave nothing of this UTF-8 line.
bool IsPageBlank(std::string_view line) {
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? byte : byte & (0x7F >> length);
    for (int j = 1; j < length && i + j < line.size(); ++j)
      c = (c << 6) | (static_cast<unsigned char>(line[i + j]) & 0x3F);
    i += static_cast<size_t>(length);
    const bool blank = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
                       (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
                       c == 0x3000 || c == 0xFEFF;
    if (!blank) return false;
  }
  return true;
}

// How many items the page makes of a list's old "listItems" text: its lines that trim() leaves something of.
size_t LegacyListItemCount(const std::string& text) {
  size_t count = 0;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (!IsPageBlank(std::string_view(text).substr(start, end - start))) ++count;
    start = end + 1;
  }
  return count;
}

}  // namespace

std::string ExportDocumentOf(const ProjectsPlace& place, const std::string& name) {
  const std::string in_layout = place.document_of(name);
  if (rt_fs_file_size(in_layout) > 0) return in_layout;
  const std::string other = place.default_layout ? place.folder + name + ".qui" : place.folder_of(name) + name + ".qui";
  return rt_fs_file_size(other) > 0 ? other : std::string();
}

std::string WriteProjectZip(const std::string& zip_path, const std::string& name, const std::string& document,
                            const std::string& project_folder) {
  const Utf8Names utf8;
  TemporaryFile file;
  if (!file.open(zip_path, 0644)) return "the zip cannot be created at " + zip_path + ": " + std::strerror(errno);
  Writer zip(archive_write_new());
  if (!zip) return "out of memory";
  std::string error;
  if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK ||
      archive_write_zip_set_compression_deflate(zip.get()) != ARCHIVE_OK ||
      archive_write_set_format_option(zip.get(), "zip", "compression-level", "6") < ARCHIVE_WARN ||
      archive_write_set_format_option(zip.get(), "zip", "hdrcharset", "UTF-8") < ARCHIVE_WARN ||
      archive_write_open_fd(zip.get(), file.descriptor()) != ARCHIVE_OK)
    return "the zip cannot be created: " + ArchiveError(zip.get());
  const std::string document_name = name + ".qui";
  if (!AddFile(zip.get(), document, document_name, error) ||
      !AddFile(zip.get(), document, name + "/" + document_name, error))
    return error;
  std::error_code code;
  if (fs::is_directory(fs::symlink_status(WithoutSlash(project_folder), code)) &&
      !PackDirectoryTree(zip.get(), project_folder, name + "/", document_name, error))
    return error;
  if (archive_write_close(zip.get()) != ARCHIVE_OK) return "the zip cannot be completed: " + ArchiveError(zip.get());
  if (!file.commit()) return "the zip cannot be written at " + zip_path;
  return {};
}

ZipScan CheckProjectZipDirectory(const std::string& zip_path, const ZipLimits& limits) {
  ZipScan scan;
  std::vector<DirectoryRecord> records;
  scan.error = ReadDirectory(zip_path, limits, records, scan.refusal);
  return scan;
}

ZipScan ScanProjectZip(const std::string& zip_path, const ZipLimits& limits) {
  const Utf8Names utf8;
  ZipScan scan = CheckProjectZipDirectory(zip_path, limits);
  if (!scan.error.empty() || !scan.refusal.empty()) return scan;
  Reader zip = OpenReader(zip_path, scan.error);
  if (!zip) return scan;
  std::string root_candidate, folder_candidate;
  bool root_found = false, folder_found = false;
  std::vector<std::string> regular_files;
  archive_entry* entry = nullptr;
  int status;
  while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
    const std::string name = EntryName(entry);
    if (IsRegularFileEntry(entry)) regular_files.push_back(name), ++scan.files;
    if (name.size() < 4 || !name.ends_with(".qui")) continue;
    const size_t slash = name.rfind('/');
    std::string candidate = name.substr(slash == std::string::npos ? 0 : slash + 1);
    candidate.resize(candidate.size() - 4);
    if (slash == std::string::npos && !root_found) root_found = true, root_candidate = candidate;
    else if (slash != std::string::npos && !folder_found) folder_found = true, folder_candidate = candidate;
  }
  if (status != ARCHIVE_EOF) {
    scan.error = "the zip cannot be read: " + ArchiveError(zip.get());
    return scan;
  }
  const std::string& name = root_found ? root_candidate : folder_candidate;
  if ((!root_found && !folder_found) || !IsPlainName(name) || !common::IsUtf8(name) ||
      name.starts_with(kHostWorkFolderPrefix))
    return scan;
  scan.name = name;
  scan.has_document = std::any_of(regular_files.begin(), regular_files.end(), [&](const std::string& file) {
    return file == name + ".qui" || file == name + "/" + name + ".qui";
  });
  return scan;
}

ZipUnpack UnpackProjectZip(const std::string& zip_path, const std::string& name, const std::string& work_folder,
                           const ZipLimits& limits, ZipProgress* progress) {
  const Utf8Names utf8;
  ZipUnpack result;
  if (!IsPlainName(name)) {
    result.error = "\"" + name + "\" cannot name a project";
    return result;
  }
  // Read again: the file may have changed since it was scanned.
  std::vector<DirectoryRecord> records;
  std::string refusal;
  result.error = ReadDirectory(zip_path, limits, records, refusal);
  if (!result.error.empty() || !refusal.empty()) {
    result.error = result.error.empty() ? refusal : "the zip cannot be read: " + result.error;
    return result;
  }
  const std::unordered_set<std::string> special = SpecialNames(records);
  Reader zip = OpenReader(zip_path, result.error);
  if (!zip) return result;
  const std::string document = name + ".qui";
  const std::string folder_prefix = name + "/";
  bool root_document = false, document_written = false;
  uint64_t total = 0, entries = 0;
  archive_entry* entry = nullptr;
  int status;
  while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
    if (++entries > limits.entries) {
      result.error = "the zip holds more entries than a project may";
      return result;
    }
    if (progress && progress->cancel.load(std::memory_order_relaxed)) {
      result.error = "the import was stopped";
      return result;
    }
    std::string entry_name = EntryName(entry);
    const bool folder_entry = archive_entry_filetype(entry) == AE_IFDIR;
    if (folder_entry) entry_name = WithoutSlash(entry_name);
    // Where the entry goes inside the work folder; "" for entries that are not written.
    std::string rel;
    bool is_document = false;
    if (common::IsUtf8(entry_name)) {
      if (entry_name == document) {
        is_document = true;
        rel = document;
      } else if (entry_name.starts_with(folder_prefix)) {
        rel = entry_name.substr(folder_prefix.size());
        is_document = rel == document;
        if (!IsPlainRelativePath(rel)) rel.clear();
      }
    }
    if (folder_entry) {
      // Folders are made as their files need them; the entry of the project folder itself is expected.
      if (!rel.empty() && !is_document) {
        if (!MakeFoldersBelow(work_folder, rel)) ++result.skipped;
      } else if (entry_name != name) {
        ++result.skipped;
      }
      continue;
    }
    const char* raw_name = archive_entry_pathname(entry);
    if (rel.empty() || !IsRegularFileEntry(entry) || special.count(entry_name) ||
        (raw_name && special.count(raw_name))) {
      ++result.skipped;
      continue;
    }
    // The second copy of the document, inside the folder, gives way to the one at the root.
    if (is_document && entry_name != document && root_document) continue;
    const size_t slash = rel.rfind('/');
    if (slash != std::string::npos && !MakeFoldersBelow(work_folder, rel.substr(0, slash))) {
      ++result.skipped;
      continue;
    }
    switch (WriteEntry(zip.get(), work_folder + rel, limits, total, result.error)) {
      case WriteResult::Failed: return result;
      case WriteResult::Unwritable: ++result.skipped; continue;
      case WriteResult::Written: break;
    }
    ++result.files;
    if (progress) progress->files.store(result.files, std::memory_order_relaxed);
    if (is_document) {
      document_written = true;
      root_document = root_document || entry_name == document;
    }
  }
  if (status != ARCHIVE_EOF) {
    result.error = "the zip cannot be read: " + ArchiveError(zip.get());
    return result;
  }
  if (!document_written) {
    result.error = "the zip holds no document of the project \"" + name + "\"";
    return result;
  }
  std::string text;
  if (!rt_file_read_all(work_folder + document, text)) {
    result.error = "the project document in the zip cannot be read back";
    return result;
  }
  result.error_key = ProjectDocumentProblem(text, &result.error_id);
  if (!result.error_key.empty()) {
    result.error = "the project document in the zip cannot be opened (" + result.error_key + ")";
    return result;
  }
  // One sync for every file and folder written, before any of it replaces a project.
  FileHandle folder(::open(work_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder || ::syncfs(folder.get()) != 0) {
    result.error = "the unpacked files cannot be written to the disk: " + std::string(std::strerror(errno));
    return result;
  }
  return result;
}

std::string ProjectDocumentProblem(const std::string& text, std::string* id) {
  DepthCheck depth(kProjectDocumentDepth);
  if (!nlohmann::json::sax_parse(text, &depth) || depth.too_deep)
    return depth.too_deep ? "project.errorNesting" : "project.errorNotDocument";
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) return "project.errorNotDocument";
  if (const auto v = doc.find("version");
      v != doc.end() && (!v->is_number() || v->get<double>() > kProjectDocumentVersion))
    return "project.errorVersion";
  const auto elements = doc.find("elements");
  if (elements != doc.end() && !elements->is_array()) return "project.errorElements";
  if (const auto c = doc.find("canvasSettings"); c != doc.end() && !c->is_object() && !c->is_array())
    return "project.errorCanvas";
  if (const auto f = doc.find("flow"); f != doc.end() && !f->is_null() && !f->is_object() && !f->is_array())
    return "project.errorFlow";
  if (elements == doc.end()) return {};
  // Every element needs an id of its own, compared as the page compares them: as the text String()
  // makes of each (1 and "1" are one id, so are any two objects). The children the page makes of an
  // old list's "listItems" text count too, with the ids it gives them.
  std::vector<std::string> texts;
  for (const nlohmann::json& element : *elements) {
    std::string text_id;
    bool convertible = element.is_object();
    if (convertible) {
      const auto value = element.find("id");
      if (value != element.end()) convertible = AppendPageText(*value, text_id);
    }
    if (!convertible) {
      if (id) id->clear();
      return "project.errorIds";
    }
    texts.push_back(std::move(text_id));
  }
  for (size_t i = 0, count = texts.size(); i < count; ++i) {
    const nlohmann::json& element = (*elements)[i];
    const auto type = element.find("type"), items = element.find("listItems");
    if (type == element.end() || *type != "list" || items == element.end() || !items->is_string()) continue;
    // (A list without an id is refused for that already, whatever its children are called.)
    const size_t made = LegacyListItemCount(items->get_ref<const std::string&>());
    for (size_t n = 1; n <= made; ++n) texts.push_back(texts[i] + "_item_" + std::to_string(n));
  }
  std::unordered_set<std::string> ids;
  for (const std::string& text_id : texts) {
    if (text_id.empty() || !ids.insert(text_id).second) {
      if (id) *id = text_id;
      return "project.errorIds";
    }
  }
  return {};
}

std::string MakeWorkFolder(const std::string& projects_folder, const std::string& purpose) {
  std::string path = projects_folder + kHostWorkFolderPrefix + purpose + "-XXXXXX";
  if (!::mkdtemp(path.data())) return {};
  return path + "/";
}

std::string InstallUnpackedProject(const ProjectsPlace& place, const std::string& name, const std::string& work_folder,
                                   const std::function<void()>& between_renames) {
  if (!IsPlainName(name) || place.folder.empty()) return "\"" + name + "\" cannot name a project";
  const std::string target = place.folder + name;
  const std::string work = WithoutSlash(work_folder);
  const std::string document = name + ".qui";
  // The copy that goes beside the folder travels inside it, under a name only an interrupted import
  // leaves behind, and is renamed into place last (replacing an older one in one step).
  const std::string beside_in_work = work + "/" + kBesideDocumentName;
  std::string text;
  if (!rt_file_read_all(work + "/" + document, text) || !rt_file_write_atomic(beside_in_work, text))
    return "the project \"" + name + "\" cannot be written: " + std::strerror(errno);
  // The old project, moved aside whole under its own name so it can come back, even after a crash.
  std::string aside;
  if (Exists(target)) {
    aside = WithoutSlash(MakeWorkFolder(place.folder, "replaced"));
    const std::string old_folder = aside + "/" + name;
    if (aside.empty() || ::rename(target.c_str(), old_folder.c_str()) != 0) {
      const std::string why = std::strerror(errno);
      if (!aside.empty()) ::rmdir(aside.c_str());
      return "the project \"" + name + "\" cannot be replaced: " + why;
    }
  }
  if (between_renames) between_renames();
  const auto put_back = [&](const std::string& why) {
    if (!aside.empty()) {
      if (::rename((aside + "/" + name).c_str(), target.c_str()) != 0)
        HostLog("zip: the old project stays at " + aside + ": " + std::strerror(errno));
      else ::rmdir(aside.c_str());
    }
    return "the project \"" + name + "\" cannot be replaced: " + why;
  };
  if (::rename(work.c_str(), target.c_str()) != 0) return put_back(std::strerror(errno));
  if (::rename((target + "/" + kBesideDocumentName).c_str(), (target + ".qui").c_str()) != 0) {
    const std::string why = std::strerror(errno);
    if (::rename(target.c_str(), work.c_str()) != 0) HostLog("zip: the unpacked project stays at " + target);
    return put_back(why);
  }
  if (!aside.empty()) RemoveTree(aside);
  return {};
}

std::vector<std::string> RecoverInterruptedImports(const std::string& projects_folder) {
  std::vector<std::string> done;
  if (projects_folder.empty()) return done;
  std::vector<std::string> hidden, folders;
  std::error_code code;
  for (fs::directory_iterator it(projects_folder, code), end; !code && it != end; it.increment(code)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if (!fs::is_directory(it->symlink_status(kind))) continue;
    (name.starts_with(kHostWorkFolderPrefix) ? hidden : folders).push_back(name);
  }
  const std::string replaced_prefix = std::string(kHostWorkFolderPrefix) + "replaced-";
  for (const std::string& name : hidden) {
    const std::string path = projects_folder + name;
    if (name.starts_with(replaced_prefix)) {
      // An old project moved aside: it goes back when nothing took its place.
      std::error_code inner;
      for (fs::directory_iterator it(path, inner), end; !inner && it != end; it.increment(inner)) {
        const std::string project = it->path().filename().string();
        const std::string target = projects_folder + project;
        std::error_code kind;
        if (IsPlainName(project) && fs::is_directory(it->symlink_status(kind)) && !Exists(target)) {
          if (::rename(it->path().c_str(), target.c_str()) == 0) {
            done.push_back("put back the project \"" + project + "\" an interrupted import had moved aside");
            folders.push_back(project);
          } else {
            done.push_back("could not put back " + it->path().string() + ": " + std::strerror(errno));
            continue;
          }
        }
      }
    }
    RemoveTree(path);
    done.push_back("removed " + path);
  }
  // A project installed by an import that ended before its document was put beside it.
  for (const std::string& project : folders) {
    const std::string pending = projects_folder + project + "/" + kBesideDocumentName;
    if (!Exists(pending)) continue;
    if (IsPlainName(project) && ::rename(pending.c_str(), (projects_folder + project + ".qui").c_str()) == 0)
      done.push_back("put the document of \"" + project + "\" beside its folder");
    else std::remove(pending.c_str());
  }
  for (const std::string& line : done) HostLog("import recovery: " + line);
  return done;
}
