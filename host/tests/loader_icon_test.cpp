// The loader template with the user's icon, against a fake template: the icon file checks and their
// codes, what the patched copy holds (the template, then the icon's resources), the template never
// changed and no copy left behind, and the begin/update/end contract itself.
#include "host/icon/loader_icon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/program_resources.h"
#include "runtime/fs.h"

namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
  std::string out;
  rt_file_read_all(path, out);
  return out;
}

std::string U16(uint32_t n) { return {static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff)}; }
std::string U32(uint64_t n) { return U16(n & 0xffff) + U16((n >> 16) & 0xffff); }

const std::string kProgram =
    "\x7f"
    "ELF fake loader code and data";

// A program; with `existing`, followed by a resource block that holds them.
std::string FakeTemplate(const std::vector<common::ProgramResource>& existing = {}) {
  return existing.empty() ? kProgram : kProgram + *common::WriteResourceBlock(existing);
}

// The resources at the end of a patched copy of kProgram, and whether the copy begins with it.
std::optional<std::vector<common::ProgramResource>> ResourcesAfterProgram(const std::string& copy) {
  if (copy.substr(0, kProgram.size()) != kProgram) return std::nullopt;
  return common::ReadResourceBlock(std::string_view(copy).substr(kProgram.size()));
}

struct Image {
  unsigned char width = 16;
  std::string data = "IMAGE";
};

// An icon file: head, directory, then the images back to back. `count` overrides the head's count.
std::string Ico(const std::vector<Image>& images, int count = -1) {
  std::string out = U16(0) + U16(1) + U16(count < 0 ? images.size() : static_cast<uint32_t>(count));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const Image& image : images) {
    out += static_cast<char>(image.width);
    out += static_cast<char>(image.width);
    out += std::string("\0\0", 2) + U16(1) + U16(32) + U32(image.data.size()) + U32(offset);
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const Image& image : images) out += image.data;
  return out;
}

std::string WithField(std::string ico, size_t at, const std::string& bytes) {
  return ico.replace(at, bytes.size(), bytes);
}

class LoaderIcon : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quorlin-icon-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    places_.program_dir = root_.string() + "/program/";
    places_.temp_dir = root_.string() + "/tmp/";
    places_.compiler_home = root_.string() + "/compiler/";
    fs::create_directories(places_.temp_dir);
    template_ = FakeTemplate();
    Write(places_.program_dir + kLoaderTemplatePath, template_);
  }
  void TearDown() override { fs::remove_all(root_); }

  struct Outcome {
    std::optional<std::string> bytes;
    uint64_t size;
    int64_t code;
  };
  Outcome Patch(const std::string& icon) {
    Outcome o{std::nullopt, 99, 0};
    o.bytes = PatchLoaderIcon(icon, places_, o.size, o.code);
    // Whatever happened: the template as it was, and no copy left.
    EXPECT_EQ(Read(places_.program_dir + kLoaderTemplatePath), template_) << icon;
    EXPECT_TRUE(fs::is_empty(places_.temp_dir)) << icon;
    return o;
  }
  // Each icon under a name of its own.
  std::string Icon(const std::string& bytes) {
    const std::string path = root_.string() + "/icons/icon" + std::to_string(++icons_) + ".ico";
    Write(path, bytes);
    return path;
  }

  fs::path root_;
  LoaderIconPlaces places_;
  std::string template_;
  int icons_ = 0;
};

TEST_F(LoaderIcon, IconFileChecksGiveTheirCodes) {
  const std::string one = Ico({{16, "PIXELS"}});
  std::vector<Image> many(64, Image{32, "I"});
  std::string sixty_five = Ico(std::vector<Image>(65, Image{32, "I"}));
  const std::string exact_end = Ico({{16, "ABCD"}});
  const size_t entry = 6;  // the first directory entry
  struct Row {
    const char* what;
    std::string icon;
    int64_t code;  // 0: patched
  };
  const Row rows[] = {
      {"one image", Icon(one), 0},
      {"64 images", Icon(Ico(many)), 0},
      {"65 images", Icon(sixty_five), 7},
      {"a count of 0", Icon(Ico({}, 0) + "padding"), 7},
      {"a negative count", Icon(WithField(one, 4, U16(0xffff))), 7},
      {"data ending at the end of the file", Icon(exact_end), 0},
      {"data ending one byte past it", Icon(WithField(exact_end, entry + 8, U32(5))), 7},
      {"a directory longer than the file", Icon(Ico({{16, "A"}, {16, "B"}}, 3)), 7},
      {"a head shorter than six bytes", Icon(std::string("\0\0\1\0", 4)), 7},
      {"offset + size past 32 bits", Icon(WithField(one, entry + 8, U32(0x20) + U32(0xfffffff0))), 7},
      {"an image of no bytes", Icon(WithField(one, entry + 8, U32(0))), 7},
      {"an image larger than a program's resources take",
       Icon(Ico({{0, std::string(common::kResourceBlockLimit, 'x')}})), 9},
      {"an empty icon file", Icon(""), 2},
      {"a folder", root_.string() + "/icons", 2},
      {"a missing file", root_.string() + "/icons/missing.ico", 2},
      {"no path", "", 2},
      {"a bare name without the compiler", "nowhere.ico", 2},
  };
  for (const Row& row : rows) {
    const Outcome o = Patch(row.icon);
    EXPECT_EQ(o.code, row.code) << row.what;
    EXPECT_EQ(o.bytes.has_value(), row.code == 0) << row.what;
    EXPECT_EQ(o.size, o.bytes ? o.bytes->size() : 0u) << row.what;
  }
}

TEST_F(LoaderIcon, ThePatchedCopyIsTheTemplateFollowedByTheIcon) {
  std::vector<Image> images;
  for (int i = 0; i < 64; ++i)
    images.push_back({static_cast<unsigned char>(i == 0 ? 0 : i), "IMG" + std::to_string(i)});
  const std::string icon = Ico(images);
  const Outcome o = Patch(Icon(icon));
  ASSERT_TRUE(o.bytes);
  const std::string& patched = *o.bytes;
  // The copy grows by the icon alone; the page puts the payload after whatever it fetched.
  const auto resources = ResourcesAfterProgram(patched);
  ASSERT_TRUE(resources);
  ASSERT_EQ(resources->size(), 65u);
  EXPECT_EQ(resources->back().type, common::kIconResourceGroup);
  EXPECT_EQ(resources->back().data.size(), 902u);  // 6 + 14 x 64
  size_t image_bytes = 0;
  for (const Image& image : images) image_bytes += image.data.size();
  EXPECT_EQ(patched.size(),
            template_.size() + image_bytes + 902 + 65 * common::kResourceEntrySize + common::kResourceTrailerSize);

  const auto files = common::IconFilesFromResources(*resources);
  ASSERT_EQ(files.size(), 64u);
  for (size_t i = 0; i < 64; ++i) {
    // Each image comes back with its own directory fields and bytes; a 256-pixel image keeps width 0.
    EXPECT_EQ(files[i].substr(6, 12), icon.substr(6 + 16 * i, 12)) << i;
    EXPECT_EQ(files[i].substr(22), images[i].data) << i;
  }
}

TEST_F(LoaderIcon, ABareNameComesFromTheCompilerFolderAndOtherResourcesStay) {
  template_ = FakeTemplate({{3, 70, 0, "KEEP"}, {3, 1, 0, "OLD IMAGE"}});
  Write(places_.program_dir + kLoaderTemplatePath, template_);
  Write(places_.compiler_home + "brand.ico", Ico({{48, "NEW IMAGE"}}));
  const Outcome o = Patch("brand.ico");
  ASSERT_TRUE(o.bytes);
  const auto resources = ResourcesAfterProgram(*o.bytes);
  ASSERT_TRUE(resources);
  ASSERT_EQ(resources->size(), 3u);  // 70 kept, image 1 replaced, the group added
  EXPECT_EQ(resources->at(0).id, 70);
  EXPECT_EQ(resources->at(1).data, "NEW IMAGE");
  EXPECT_EQ(common::IconFilesFromResources(*resources).size(), 1u);
}

TEST_F(LoaderIcon, TemplateAndCopyFailuresGiveTheirCodes) {
  const std::string icon = Icon(Ico({{16, "PIX"}}));
  std::string damaged = FakeTemplate({{3, 1, 0, "IMG"}});
  damaged[damaged.size() - common::kResourceTrailerSize - common::kResourceEntrySize + 12] = '\x7f';  // its size
  struct Row {
    const char* what;
    std::string loader;  // "" removes the template
    std::string temp_dir;
    int64_t code;
  };
  const Row rows[] = {
      {"no template", "", places_.temp_dir, 3},
      {"a template whose resources are damaged", damaged, places_.temp_dir, 8},
      {"a temporary folder that does not exist", FakeTemplate(), root_.string() + "/gone/", 5},
  };
  for (const Row& row : rows) {
    template_ = row.loader;
    fs::remove(places_.program_dir + kLoaderTemplatePath);
    if (!row.loader.empty()) Write(places_.program_dir + kLoaderTemplatePath, row.loader);
    LoaderIconPlaces places = places_;
    places.temp_dir = row.temp_dir;
    uint64_t size = 7;
    int64_t code = 0;
    EXPECT_FALSE(PatchLoaderIcon(icon, places, size, code)) << row.what;
    EXPECT_EQ(code, row.code) << row.what;
    EXPECT_EQ(size, 0u) << row.what;
    EXPECT_EQ(Read(places_.program_dir + kLoaderTemplatePath), row.loader) << row.what;
    EXPECT_TRUE(fs::is_empty(places_.temp_dir)) << row.what;
  }
}

TEST_F(LoaderIcon, TheUpdateContract) {
  const std::string copy = places_.temp_dir + "copy";
  Write(copy, template_);

  // Discarded: the file as it was.
  auto update = BeginResourceUpdate(copy);
  ASSERT_TRUE(update);
  ASSERT_TRUE(UpdateResource(*update, 3, 1, 0, "ABC", 3));
  EXPECT_TRUE(EndResourceUpdate(std::move(update), true));
  EXPECT_EQ(Read(copy), template_);

  // A resource that does not fit is refused and the update keeps what it had.
  update = BeginResourceUpdate(copy);
  ASSERT_TRUE(UpdateResource(*update, 3, 1, 0, "ABC", 3));
  const std::string big(common::kResourceBlockLimit, 'x');
  EXPECT_FALSE(UpdateResource(*update, 3, 2, 0, big.data(), big.size()));
  ASSERT_TRUE(EndResourceUpdate(std::move(update), false));
  auto resources = ResourcesAfterProgram(Read(copy));
  ASSERT_TRUE(resources);
  ASSERT_EQ(resources->size(), 1u);

  // A second update replaces the block instead of adding another after it; one that removes nothing and
  // adds nothing writes the same bytes.
  update = BeginResourceUpdate(copy);
  ASSERT_TRUE(UpdateResource(*update, 3, 1, 0, "LONGER IMAGE", 12));
  ASSERT_TRUE(UpdateResource(*update, 3, 2, 0, "B", 1));
  ASSERT_TRUE(EndResourceUpdate(std::move(update), false));
  resources = ResourcesAfterProgram(Read(copy));
  ASSERT_TRUE(resources);
  ASSERT_EQ(resources->size(), 2u);
  EXPECT_EQ(resources->at(0).data, "LONGER IMAGE");
  const std::string twice = Read(copy);
  ASSERT_TRUE(EndResourceUpdate(BeginResourceUpdate(copy), false));
  EXPECT_EQ(Read(copy), twice);

  // An end that cannot reach the file is a failure, not a silent success.
  update = BeginResourceUpdate(copy);
  ASSERT_TRUE(update);
  fs::remove(copy);
  EXPECT_FALSE(EndResourceUpdate(std::move(update), false));

  // A damaged block at the end, a missing file or a folder: no update.
  Write(copy, twice.substr(0, twice.size() - 30) + twice.substr(twice.size() - 29));
  EXPECT_FALSE(BeginResourceUpdate(copy));
  EXPECT_FALSE(BeginResourceUpdate(places_.temp_dir + "missing"));
  EXPECT_FALSE(BeginResourceUpdate(places_.temp_dir));
  fs::remove(copy);
}

}  // namespace
