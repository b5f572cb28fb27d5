// The resources a standalone program carries before its payload: a written block reads back, its length
// is found from the bytes that end it (and only from a trailer of its layout), an unsound block or group is
// refused, and the icon comes back as loadable icon files.
#include "common/program_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using common::ProgramResource;

std::string Group(const std::vector<std::string>& entries) {
  std::string g("\0\0\1\0", 4);
  g += static_cast<char>(entries.size());
  g += '\0';
  for (const std::string& e : entries) g += e;
  return g;
}

// A group entry: width, height, colours, reserved, planes 1, bits 32, size, id.
std::string GroupEntry(unsigned char width, uint32_t size, uint16_t id) {
  std::string e{static_cast<char>(width), static_cast<char>(width), 0, 0, 1, 0, 32, 0};
  for (int i = 0; i < 4; ++i) e += static_cast<char>((size >> (8 * i)) & 0xff);
  e += static_cast<char>(id & 0xff);
  e += static_cast<char>(id >> 8);
  return e;
}

std::string Trailer(std::string_view block) {
  return std::string(block.substr(block.size() - common::kResourceTrailerSize));
}

TEST(ProgramResources, AWrittenIconReadsBackAsOneIconFilePerImage) {
  const std::string small = "PIXELS-16";
  const std::string large(300, 'L');
  const std::vector<ProgramResource> written = {
      {3, 1, 0, small}, {3, 2, 0, large}, {14, 1, 0, Group({GroupEntry(16, 9, 1), GroupEntry(0, 300, 2)})}};
  const auto block = common::WriteResourceBlock(written);
  ASSERT_TRUE(block);
  // The data, a table entry per resource and the trailer: nothing else.
  EXPECT_EQ(block->size(), small.size() + large.size() + written[2].data.size() + 3 * common::kResourceEntrySize +
                               common::kResourceTrailerSize);
  EXPECT_EQ(block->substr(0, small.size()), small);
  EXPECT_EQ(common::ResourceBlockLength(Trailer(*block), block->size()), block->size());

  const auto resources = common::ReadResourceBlock(*block);
  ASSERT_TRUE(resources);
  ASSERT_EQ(resources->size(), 3u);
  for (size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ((*resources)[i].type, written[i].type);
    EXPECT_EQ((*resources)[i].id, written[i].id);
    EXPECT_EQ((*resources)[i].data, written[i].data);
  }

  const auto files = common::IconFilesFromResources(*resources);
  ASSERT_EQ(files.size(), 2u);
  // A one-image icon file: header (0, 1, 1), the directory entry with the data offset 22, the data.
  const std::string want_large = std::string("\0\0\1\0\1\0", 6) + std::string("\0\0\0\0\1\0\x20\0", 8) +
                                 std::string("\x2c\x01\0\0\x16\0\0\0", 8) + large;
  EXPECT_EQ(files[1], want_large);  // a 256-pixel image keeps width and height 0
  EXPECT_EQ(files[0].substr(22), small);

  // No resources at all is a block of its own (a trailer), holding no icon.
  const auto empty = common::WriteResourceBlock({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), common::kResourceTrailerSize);
  ASSERT_TRUE(common::ReadResourceBlock(*empty));
  EXPECT_TRUE(common::ReadResourceBlock(*empty)->empty());
}

TEST(ProgramResources, OnlyATrailerOfTheLayoutGivesALength) {
  const auto block = common::WriteResourceBlock({{3, 1, 0, "IMG"}});
  ASSERT_TRUE(block);
  const std::string trailer = Trailer(*block);
  // The end of a program without resources: its own last bytes, whatever they are.
  EXPECT_EQ(common::ResourceBlockLength(std::string(24, '\0'), 4096), 0u);
  EXPECT_EQ(common::ResourceBlockLength("QORLNRES" + std::string(16, '\0'), 4096), 0u);  // version 0
  EXPECT_EQ(common::ResourceBlockLength(trailer.substr(0, 23), 4096), 0u);
  // A length longer than the bytes before the payload, or shorter than the trailer itself.
  EXPECT_EQ(common::ResourceBlockLength(trailer, block->size() - 1), 0u);
  std::string short_one = trailer;
  short_one[16] = 23;
  short_one[17] = 0;
  EXPECT_EQ(common::ResourceBlockLength(short_one, 4096), 0u);
  std::string huge = trailer;
  huge.replace(16, 8, std::string("\0\0\0\0\0\0\0\x40", 8));
  EXPECT_EQ(common::ResourceBlockLength(huge, ~uint64_t{0}), 0u);
}

TEST(ProgramResources, UnsoundBlocksAndGroupsGiveNoIcon) {
  const std::vector<ProgramResource> icon = {{3, 1, 0, "IMG"}, {14, 1, 0, Group({GroupEntry(16, 3, 1)})}};
  const auto block = common::WriteResourceBlock(icon);
  ASSERT_TRUE(block);
  const size_t table = block->size() - common::kResourceTrailerSize - 2 * common::kResourceEntrySize;
  struct Row {
    const char* what;
    size_t at;  // from the start of the block
    std::string bytes;
  };
  const Row rows[] = {
      {"more entries than the table holds", block->size() - 12, std::string("\x51\0\0\0", 4)},
      {"more entries than the block holds", block->size() - 12, std::string("\x05\0\0\0", 4)},
      {"data past the data area", table + 12, std::string("\xff\xff\xff\x7f", 4)},
      {"data that runs into the table", table + common::kResourceEntrySize + 8, std::string("\x04\0\0\0", 4)},
      {"a wrong version", block->size() - 16, std::string("\x02\0\0\0", 4)},
      {"a length other than the block's", block->size() - 8, std::string("\x10\0\0\0", 4)},
  };
  for (const Row& row : rows) {
    std::string damaged = *block;
    damaged.replace(row.at, row.bytes.size(), row.bytes);
    EXPECT_FALSE(common::ReadResourceBlock(damaged)) << row.what;
  }
  EXPECT_FALSE(common::ReadResourceBlock(block->substr(1))) << "a block cut short";

  const struct {
    const char* what;
    std::vector<ProgramResource> resources;
  } groups[] = {
      {"no group", {{3, 1, 0, "IMG"}}},
      {"a group naming a missing image", {{3, 1, 0, "IMG"}, {14, 1, 0, Group({GroupEntry(16, 3, 2)})}}},
      {"a group shorter than its count", {{3, 1, 0, "IMG"}, {14, 1, 0, Group({GroupEntry(16, 3, 1)}).substr(0, 12)}}},
      {"a group of no image", {{14, 1, 0, Group({})}}},
      {"an empty image", {{3, 1, 0, ""}, {14, 1, 0, Group({GroupEntry(16, 0, 1)})}}},
  };
  for (const auto& row : groups) {
    const auto written = common::WriteResourceBlock(row.resources);
    ASSERT_TRUE(written) << row.what;
    const auto read = common::ReadResourceBlock(*written);
    ASSERT_TRUE(read) << row.what;
    EXPECT_TRUE(common::IconFilesFromResources(*read).empty()) << row.what;
  }
}

TEST(ProgramResources, WhatPassesTheLimitsIsNotWritten) {
  const size_t room = common::kResourceBlockLimit - common::kResourceTrailerSize - common::kResourceEntrySize;
  EXPECT_TRUE(common::WriteResourceBlock({{3, 1, 0, std::string(room, 'x')}}));  // exactly the limit
  EXPECT_FALSE(common::WriteResourceBlock({{3, 1, 0, std::string(room + 1, 'x')}}));
  EXPECT_FALSE(
      common::WriteResourceBlock(std::vector<ProgramResource>(common::kResourceMaxEntries + 1, {3, 1, 0, "x"})));
  EXPECT_TRUE(common::WriteResourceBlock(std::vector<ProgramResource>(common::kResourceMaxEntries, {3, 1, 0, "x"})));
}

}  // namespace
