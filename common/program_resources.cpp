/*
 * Packs resources into one block and reads them back, and builds icon files from them. A block
 * holds the data first, then a table of entries, then a trailer with magic, version, count and
 * total length, so a reader starts from the end. Numbers are little-endian, through Get and
 * Append. WriteResourceBlock and ReadResourceBlock must agree on each offset and width.
 */
#include "common/program_resources.h"

namespace common {

namespace {

// The lowest byte comes first: 0x34 0x12 with width 2 gives 0x1234. The caller must make sure that
// at + width lies within bytes.
uint64_t Get(std::string_view bytes, size_t at, size_t width) {
  uint64_t n = 0;
  for (size_t i = 0; i < width; ++i) n |= uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return n;
}

void Append(std::string& out, uint64_t n, size_t width) {
  for (size_t i = 0; i < width; ++i) out += static_cast<char>((n >> (8 * i)) & 0xff);
}

}  // namespace

// The count is checked first, as a huge one would make the unsigned subtraction below wrap around.
bool ResourceBlockFits(size_t count, uint64_t data_bytes) {
  if (count > kResourceMaxEntries) return false;
  return data_bytes <= kResourceBlockLimit - kResourceTrailerSize - kResourceEntrySize * count;
}

std::optional<std::string> WriteResourceBlock(const std::vector<ProgramResource>& resources) {
  uint64_t data_bytes = 0;
  for (const ProgramResource& r : resources) data_bytes += r.data.size();
  if (!ResourceBlockFits(resources.size(), data_bytes)) return std::nullopt;
  const uint64_t length = kResourceTrailerSize + kResourceEntrySize * resources.size() + data_bytes;
  std::string block;
  block.reserve(static_cast<size_t>(length));
  for (const ProgramResource& r : resources) block += r.data;
  // Offsets count from the start of the block, where the data begins, in the same order as the
  // data was appended.
  uint64_t offset = 0;
  for (const ProgramResource& r : resources) {
    Append(block, r.type, 2);
    Append(block, r.id, 2);
    Append(block, r.language, 2);
    // Two zero bytes fill the entry up to 8, where the offset field starts.
    Append(block, 0, 2);
    Append(block, offset, 4);
    Append(block, r.data.size(), 4);
    offset += r.data.size();
  }
  block += kResourceMagic;
  Append(block, kResourceVersion, 4);
  Append(block, resources.size(), 4);
  Append(block, length, 8);
  return block;
}

// Gives the length of the whole block, trailer included, or 0 when the trailer is not valid. A
// length above end would place the start of the block before position 0.
uint64_t ResourceBlockLength(std::string_view trailer, uint64_t end) {
  if (trailer.size() != kResourceTrailerSize || trailer.substr(0, kResourceMagic.size()) != kResourceMagic ||
      Get(trailer, 8, 4) != kResourceVersion)
    return 0;
  const uint64_t length = Get(trailer, 16, 8);
  if (length < kResourceTrailerSize || length > end || length > kResourceBlockLimit) return 0;
  return length;
}

std::optional<std::vector<ProgramResource>> ReadResourceBlock(std::string_view block) {
  if (block.size() < kResourceTrailerSize) return std::nullopt;
  const std::string_view trailer = block.substr(block.size() - kResourceTrailerSize);
  if (ResourceBlockLength(trailer, block.size()) != block.size()) return std::nullopt;
  const uint64_t count = Get(trailer, 12, 4);
  if (count > kResourceMaxEntries || kResourceTrailerSize + kResourceEntrySize * count > block.size())
    return std::nullopt;
  // The start of the table is also the end of the data, so it bounds each entry's range below.
  const size_t table = block.size() - kResourceTrailerSize - kResourceEntrySize * static_cast<size_t>(count);
  std::vector<ProgramResource> resources;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = table + i * kResourceEntrySize;
    const uint64_t offset = Get(block, at + 8, 4);
    const uint64_t size = Get(block, at + 12, 4);
    // Testing the offset first keeps the subtraction from wrapping. With the table at 100, offset
    // 90 allows a size of up to 10.
    if (offset > table || size > table - offset) return std::nullopt;
    resources.push_back({static_cast<uint16_t>(Get(block, at, 2)), static_cast<uint16_t>(Get(block, at + 2, 2)),
                         static_cast<uint16_t>(Get(block, at + 4, 2)), std::string(block.substr(offset, size))});
  }
  return resources;
}

// Builds one single-image icon file for each image listed in icon group 1, in the group's order. A
// missing or empty image makes the whole result empty rather than shorter.
std::vector<std::string> IconFilesFromResources(const std::vector<ProgramResource>& resources) {
  const auto find = [&](uint16_t type, uint16_t id) -> const ProgramResource* {
    const ProgramResource* found = nullptr;
    for (const ProgramResource& r : resources)
      if (r.type == type && r.id == id) found = &r;  // the later one, as a resource update leaves it
    return found;
  };
  const ProgramResource* group = find(kIconResourceGroup, 1);
  if (!group || group->data.size() < kIconGroupHeaderSize) return {};
  const std::string_view g = group->data;
  const size_t n = static_cast<size_t>(Get(g, 4, 2));
  if (n < 1 || n > kIconMaxImages || g.size() < kIconGroupHeaderSize + n * kIconGroupEntrySize) return {};
  std::vector<std::string> files;
  for (size_t i = 0; i < n; ++i) {
    const size_t at = kIconGroupHeaderSize + i * kIconGroupEntrySize;
    // Bytes 12 and 13 of a group entry hold the id of the image resource, where an icon file has
    // its data offset instead.
    const ProgramResource* image = find(kIconResourceImage, static_cast<uint16_t>(Get(g, at + 12, 2)));
    if (!image || image->data.empty()) return {};
    std::string file;
    // The icon file header: reserved 0, type 1 for an icon, and a count of one image.
    Append(file, 0, 2);
    Append(file, 1, 2);
    Append(file, 1, 2);
    file.append(g.substr(at, 8));  // width .. bits per pixel
    // The size comes from the image actually found, not from the group entry.
    Append(file, image->data.size(), 4);
    Append(file, kIconFileHeaderSize + kIconFileEntrySize, 4);
    file += image->data;
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace common
