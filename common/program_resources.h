// The resources of a standalone program: the user's icon, in the resource form of an icon (its images,
// and their group), which the editor host appends to its copy of the loader so that they end where the
// payload begins. A program whose user chose no icon carries none: its loader part is the loader
// template as it is. The loader finds the block from the payload's offset and sets its window icon from it.
//
// Block layout (integers little-endian; offsets count from the start of the block):
//   the entries' data, back to back
//   the table: count entries of 16 bytes:
//     u16 type (3 = icon image, 14 = icon group), u16 id, u16 language, u16 reserved 0,
//     u32 offset of the data, u32 size of the data
//   the trailer, 24 bytes: magic "QORLNRES" (no terminator), u32 version 1, u32 count,
//     u64 length of the whole block, trailer included
// The group (type 14, id 1) is the icon file's directory in resource form: u16 0, u16 1, u16 n, then n
// entries of 14 bytes (width, height, colour count, reserved, u16 planes, u16 bits per pixel, u32 data
// size, u16 id of the image entry, type 3). A width or height of 0 means 256 pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr std::string_view kResourceMagic{"QORLNRES", 8};
inline constexpr uint32_t kResourceVersion = 1;
inline constexpr size_t kResourceTrailerSize = 24;
inline constexpr size_t kResourceEntrySize = 16;
inline constexpr size_t kResourceMaxEntries = 80;             // 64 images and their group, with room to spare
inline constexpr uint64_t kResourceBlockLimit = 16ull << 20;  // the whole block: an icon, never more

inline constexpr uint16_t kIconResourceImage = 3;   // one image of the icon
inline constexpr uint16_t kIconResourceGroup = 14;  // the icon's directory
inline constexpr size_t kIconGroupHeaderSize = 6;
inline constexpr size_t kIconGroupEntrySize = 14;
inline constexpr size_t kIconFileHeaderSize = 6;
inline constexpr size_t kIconFileEntrySize = 16;
inline constexpr size_t kIconMaxImages = 64;

struct ProgramResource {
  uint16_t type = 0;
  uint16_t id = 0;
  uint16_t language = 0;
  std::string data;
};

// Whether a block of `count` resources holding `data_bytes` bytes in all stays within the limits.
bool ResourceBlockFits(size_t count, uint64_t data_bytes);

// The block that holds `resources` in this order, or none when there are more than the table takes or
// the block would pass kResourceBlockLimit.
std::optional<std::string> WriteResourceBlock(const std::vector<ProgramResource>& resources);

// The length of the block that ends at offset `end` of a file, read from `trailer` (the 24 bytes before
// `end`): 0 when they are no trailer of this layout (the file carries no resources there), or when the
// length they give is shorter than a trailer, longer than `end` or past the limit.
uint64_t ResourceBlockLength(std::string_view trailer, uint64_t end);

// The resources of a whole block, or none when it is not sound (its trailer, a table that does not fit,
// an entry's data outside the data area).
std::optional<std::vector<ProgramResource>> ReadResourceBlock(std::string_view block);

// The icon among the resources as icon files, one per image of the group (type 14, id 1), each holding
// that one image (what an image loader reads). Empty when there is no icon or the group does not match
// the images.
std::vector<std::string> IconFilesFromResources(const std::vector<ProgramResource>& resources);

}  // namespace common
