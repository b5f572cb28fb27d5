// The payload reader: footer, container and meta, every length checked against what is there, and
// the page rewritten for the loader's port.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <map>

#include <nlohmann/json.hpp>

#include "common/base64.h"
#include "common/program_resources.h"
#include "Loader/payload.h"
#include "Loader/tests/payload_writer.h"

namespace {

// Gives a test a real file holding the bytes it wants, since ExtractPayload takes a path. The file
// lives as long as the object, so the object must stay in scope while its path is in use.
class TempFile {
public:
  explicit TempFile(const std::string& bytes) {
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal, and path_ can be taken from it only after the call.
    char pattern[] = "/tmp/quorlin-loader-XXXXXX";
    const int fd = ::mkstemp(pattern);
    path_ = pattern;
    ::close(fd);
    // The stream is a temporary that closes at the end of this statement, so the bytes are flushed
    // to the file before the constructor returns. Binary mode keeps them as given.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// The literal is split after \x7f because E is a hex digit and would otherwise be read as part of
// the escape. With 4 + 100 + 11 bytes it is 115 long, so a container appended straight to it
// starts at offset 115. It is also longer than a footer, so by itself it fails on the magic and
// not on its size.
const std::string kLoader = std::string(
                                "\x7f"
                                "ELF",
                                4) +
                            std::string(100, '\0') + "loader code";
// Shared by the container, settings and extraction tests. The radius of 12.9 is there to show how
// fractions are read, and the window size differs from the defaults so that a value that was not
// read is noticed.
const std::string kMeta =
    R"({"appName":"My_App_","embedded":true,"window":{"w":1280,"h":720,"minW":400,"minH":300,"maxW":8192,"maxH":8192},)"
    R"("titlebar":{"available":true,"radiusTL":12.9,"radiusTR":12,"radiusBR":0,"radiusBL":0,"maxBtn":"btn_max","minBtn":"",)"
    R"("closeBtn":"btn_close"},"transparentBg":false})";

TEST(PayloadFooter, OffsetAndLengthAreCheckedAgainstTheFile) {
  const uint64_t size = 1000;  // room for a container: 976 bytes
  // A footer is 8 bytes of magic, 8 of offset and 8 of length, 24 in all, which leaves 1000 - 24 =
  // 976 for the rest. Offset 900 with length 76 ends exactly at 976 and is taken, while length 77
  // ends at 977 and is refused. The overflow row needs a check that does not trust offset +
  // length, as a wrapped or negative sum would look small enough.
  struct Case {
    const char* what;
    std::string footer;
    PayloadError expected;
  } cases[] = {
      {"container ends where the footer starts", Footer(900, 76), PayloadError::None},
      {"container is the whole room", Footer(0, 976), PayloadError::None},
      {"one byte into the footer", Footer(900, 77), PayloadError::BadOffsetLength},
      {"length 0", Footer(900, 0), PayloadError::BadOffsetLength},
      {"negative offset", Footer(uint64_t(-5), 10), PayloadError::BadOffsetLength},
      {"negative length", Footer(10, uint64_t(-1)), PayloadError::BadOffsetLength},
      {"sum overflows", Footer(0x7fffffffffffffffull, 0x7fffffffffffffffull), PayloadError::BadOffsetLength},
      {"offset past the end", Footer(2000, 1), PayloadError::BadOffsetLength},
      {"other magic", Footer(900, 76, "QORLNPAX"), PayloadError::BadMagic},
      {"magic in lower case", Footer(900, 76, "qorlnpak"), PayloadError::BadMagic},
      {"magic cut by a zero byte", Footer(900, 76, std::string("QORL\0PAK", 8)), PayloadError::BadMagic},
  };
  for (const Case& c : cases) {
    PayloadFooter footer;
    EXPECT_EQ(CheckFooter(c.footer, size, footer), c.expected) << c.what;
  }
  PayloadFooter footer;
  // 23 is one byte less than a footer, so the size has to be refused first, although the footer
  // passed in is well formed.
  EXPECT_EQ(CheckFooter(Footer(0, 1), 23, footer), PayloadError::TooSmall);
}

TEST(PayloadContainer, TakesTextsAndResourcesByTheirByteLengths) {
  // The accents make byte and character counts differ: the meta is 19 bytes for 18 characters and
  // the page 9 bytes for 8. A reader that counted characters would be out of step from the first
  // text on. The second resource has neither name nor data and must still be kept as an entry.
  const std::string block =
      Container(R"({"appName":"Café"})", "<p>é</p>", {{"Fonts/a.woff2", std::string("\0\1\2", 3)}, {"", ""}});
  PayloadContainer container;
  ASSERT_EQ(ParseContainer(block, container), PayloadError::None);
  EXPECT_EQ(container.meta, R"({"appName":"Café"})");
  EXPECT_EQ(container.html, "<p>é</p>");
  ASSERT_EQ(container.resources.size(), 2u);
  EXPECT_EQ(container.resources[0].first, "Fonts/a.woff2");
  // The explicit length 3 matters on both sides, since a string made from the bare literal would
  // end at its first zero byte.
  EXPECT_EQ(container.resources[0].second, std::string("\0\1\2", 3));
  EXPECT_EQ(container.resources[1].second, "");
}

TEST(PayloadContainer, EveryCutOfAValidContainerIsRefused) {
  // Any truncation lands inside some length's bytes: none may be read past the block (ASan watches).
  const std::string block =
      Container(kMeta, "<html><body>x</body></html>", {{"a.png", "PNGDATA"}, {"b/c.js", "var x;"}});
  // Stops one short of the full size, because the whole block is valid. The last field is the data
  // of the last resource, so even a cut of one byte leaves its length asking for 6 bytes where 5
  // remain.
  for (size_t length = 0; length < block.size(); ++length) {
    // A copy of exactly `length` bytes, so a read past it is a heap overflow.
    const std::vector<char> cut(block.begin(), block.begin() + static_cast<long>(length));
    PayloadContainer container;
    EXPECT_EQ(ParseContainer(std::string_view(cut.data(), cut.size()), container), PayloadError::BadContainer)
        << length;
  }
}

TEST(PayloadContainer, LengthsAndCountsPastTheEndAreRefused) {
  // Writes a meta length that need not match the text behind it, which Container cannot do as it
  // measures its input. So with(3, "{}") claims 3 bytes where 2 follow.
  const auto with = [](uint64_t meta_len, const std::string& rest) {
    std::string out;
    PutLe(out, meta_len, 4);
    return out + rest;
  };
  std::string huge_count = Container("{}", "<p></p>");
  // Without resources the count is the last field of the container, so its four bytes are the last
  // four of the string. The reader has to find that the entries are missing and must not reserve
  // room for the number it was told.
  huge_count.replace(huge_count.size() - 4, 4, std::string("\xff\xff\xff\xff", 4));
  std::string name_past = Container("{}", "", {{"abc", "x"}});
  // The first entry starts after the meta length (4), "{}" (2), the page length (4), an empty page
  // (0) and the count (4), so at byte 14. The name now claims 127 bytes, while only 8 follow its
  // length field.
  name_past[4 + 2 + 4 + 4] = '\x7f';  // nameLen low byte
  std::string data_past = Container("{}", "", {{"abc", "x"}});
  // From byte 14 the name length takes 2 bytes and "abc" takes 3, so the data length begins at
  // byte 19.
  data_past[4 + 2 + 4 + 4 + 2 + 3] = '\x02';  // resLen 2 with one byte there
  std::string count_too_high = Container("{}", "", {{"a", "1"}});
  // The count sits in the 4 bytes before the first entry, at byte 10. The reader takes the one
  // real entry and then finds no bytes for the second.
  count_too_high[4 + 2 + 4 + 4 - 4] = '\x02';  // resCount 2 with one entry
  // The entries themselves are well formed here. The block is refused because a container has to
  // be used up exactly, with nothing left behind the last entry.
  const std::string trailing = Container("{}", "", {{"a", "1"}}) + "junk";
  struct Case {
    const char* what;
    std::string block;
  } cases[] = {
      {"meta length past the end", with(0xFFFFFFFF, "{}")},
      {"meta length one past", with(3, "{}")},
      {"page length past the end", Container("{}", "").substr(0, 6) + std::string("\x10\0\0\0", 4) + "short"},
      {"a count of four thousand million", huge_count},
      {"a name past the end", name_past},
      {"a resource past the end", data_past},
      {"more entries counted than written", count_too_high},
      {"bytes after the last entry", trailing},
  };
  for (const Case& c : cases) {
    PayloadContainer container;
    EXPECT_EQ(ParseContainer(c.block, container), PayloadError::BadContainer) << c.what;
  }
}

TEST(PayloadMeta, SettingsOverDefaults) {
  // Settings fall back one by one, so a bad value does not spoil the others. Text that is no JSON
  // object gives the defaults throughout, and a width or height that is zero, negative or a string
  // gives 1920 x 1080. Numbers are cut toward zero and held within int: -3.7 becomes -3 and 1e300
  // becomes 2147483647. A flag counts only as a real true, so 1 and "yes" read as false. A missing
  // name gives the default title, but a name that is not a string gives an empty one.
  struct Case {
    const char* meta;
    const char* title;
    int width, height, min_width, max_width;
    bool titlebar, transparent;
  } cases[] = {
      {"not json", "Quorlin app", 1920, 1080, 0, 8192, false, false},
      {"[1,2]", "Quorlin app", 1920, 1080, 0, 8192, false, false},
      {R"({"appName":"Ünïcødé 名"})", "Ünïcødé 名", 1920, 1080, 0, 8192, false, false},
      {R"({"window":{"w":0,"h":-5}})", "Quorlin app", 1920, 1080, 0, 8192, false, false},
      {R"({"window":{"w":"800","h":"600"}})", "Quorlin app", 1920, 1080, 0, 8192, false, false},
      {R"({"window":{"w":1280.9,"h":720.2,"minW":-3.7,"maxW":1e300}})", "Quorlin app", 1280, 720, -3, 2147483647, false,
       false},
      {R"({"appName":5,"window":7,"titlebar":{"available":1},"transparentBg":"yes"})", "", 1920, 1080, 0, 8192, false,
       false},
      {R"({"titlebar":{"available":true},"transparentBg":true})", "Quorlin app", 1920, 1080, 0, 8192, true, true},
  };
  for (const auto& c : cases) {
    const LoaderSettings s = ReadLoaderSettings(c.meta);
    EXPECT_EQ(s.title, c.title) << c.meta;
    EXPECT_EQ(s.width, c.width) << c.meta;
    EXPECT_EQ(s.height, c.height) << c.meta;
    EXPECT_EQ(s.min_width, c.min_width) << c.meta;
    EXPECT_EQ(s.max_width, c.max_width) << c.meta;
    EXPECT_EQ(s.titlebar, c.titlebar) << c.meta;
    EXPECT_EQ(s.transparent, c.transparent) << c.meta;
  }
  const LoaderSettings full = ReadLoaderSettings(kMeta);
  EXPECT_EQ(full.radius_tl, 12);  // fractions are cut toward zero
  EXPECT_EQ(full.max_button, "btn_max");
  EXPECT_EQ(full.min_button, "");
  EXPECT_EQ(full.close_button, "btn_close");
  EXPECT_EQ(full.min_height, 300);
}

TEST(PageBuffer, PortRewriteAndTheCutBeforeTheBodyEnd) {
  struct Case {
    const char* what;
    std::string html;
    std::string expected;
  } cases[] = {
      {"every address, also in scripts and styles",
       "<link href='http://localhost:56789/a.css'><script>f('localhost:56789/x')</script></body>",
       "<link href='http://127.0.0.1:56790/a.css'><script>f('127.0.0.1:56790/x')</script></body>"},
      {"other ports and hosts stay", "localhost:5678 localhost:567890 LOCALHOST:56789",
       "localhost:5678 127.0.0.1:567900 LOCALHOST:56789"},
      {"text between the last script and the body end goes",
       "<body><script>a()</script>\n  <div>late</div>\n</body></html>", "<body><script>a()</script></body></html>"},
      {"nothing between: unchanged", "<script>a()</script></body>", "<script>a()</script></body>"},
      {"no body end: unchanged", "<script>a()</script> tail", "<script>a()</script> tail"},
      {"no script before the body end: unchanged", "<p>x</p> </body>", "<p>x</p> </body>"},
      {"a body end inside a script is not the page's",
       "<script>a()</script> <script>var s = '</body>'; b(s);</script>\n</body>",
       "<script>a()</script> <script>var s = '</body>'; b(s);</script></body>"},
      {"a body end inside the last script, the page's own before it",
       "<body><script>a()</script></body><script>var s = '</body>';</script>",
       "<body><script>a()</script></body><script>var s = '</body>';</script>"},
      {"a page that ends inside a script with a body end in it", "<script>a()</script>\n<script>var s = '</body>'",
       "<script>a()</script>\n<script>var s = '</body>'"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildHtmlBuffer(c.html, 56790), c.expected) << c.what;
}

TEST(ExtractPayloadFromFile, ReadsTheAppendedPayloadAndFillsTheTable) {
  const std::string html =
      "<html><body><img src='http://localhost:56789/images/logo.png'><script>go()</script>\n</body></html>";
  // Two entries share a name, and one is called app.html like the page itself. The first pair
  // shows which entry wins, the other that the page replaces an entry of its name once the payload
  // is finished.
  const std::string container = Container(kMeta, html,
                                          {{"images/logo.png", "first"},
                                           {"logo.png", "PNG"},
                                           {"images/logo.png", "second"},
                                           {"app.html", "not the page"},
                                           {"images/café 1.png", "accent"}});
  TempFile exe(Executable(kLoader, container));
  LoaderPayload payload;
  std::vector<std::string> log;
  ASSERT_EQ(ExtractPayload(exe.path(), payload, [&](const std::string& line) { log.push_back(line); }),
            PayloadError::None);
  EXPECT_EQ(payload.settings.title, "My_App_");
  EXPECT_EQ(payload.settings.width, 1280);
  EXPECT_TRUE(payload.settings.titlebar);
  // find gives a null pointer for an unknown name, so this has to be a fatal check before the
  // pointer is followed below.
  ASSERT_NE(payload.resources.find("images/logo.png"), nullptr);
  EXPECT_EQ(*payload.resources.find("images/logo.png"), "second");  // the later entry wins
  EXPECT_EQ(*payload.resources.find("images/café 1.png"), "accent");

  // A second step, apart from the extraction, because the page can be rewritten only when the port
  // is known. It puts the page into the table as app.html, with the new address and without the
  // line break between the script and </body>.
  FinishPayload(payload, 56801);
  ASSERT_NE(payload.resources.find("app.html"), nullptr);
  EXPECT_EQ(*payload.resources.find("app.html"),
            "<html><body><img src='http://127.0.0.1:56801/images/logo.png'><script>go()</script></body></html>");

  // The log text is part of what is checked, in this order. The 24 in the file size is the footer,
  // and the payload offset is the loader's length because the container follows it directly.
  const std::vector<std::string> expected_start = {
      "ExtractPayload start: " + exe.path(), "file size: " + std::to_string(kLoader.size() + container.size() + 24),
      "magic: QORLNPAK",
      "payload offset=" + std::to_string(kLoader.size()) + " length=" + std::to_string(container.size()),
      "payload read OK"};
  // Fatal, so that begin() + 5 in the next check cannot run past a shorter log.
  ASSERT_GE(log.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5), expected_start);
  EXPECT_EQ(log.back(), "ExtractPayload done");
  // Entries are numbered from 1 and a repeated name has its own number, so the fifth entry is
  // res[5] although the table holds fewer names. Its length is that of "accent", 6 bytes.
  EXPECT_NE(std::find(log.begin(), log.end(), "res[5]=images/café 1.png len=6"), log.end());
}

TEST(ExtractPayloadFromFile, TheIconEndsWhereThePayloadBegins) {
  // One 16 x 16 image and its group, as the editor host's icon patch writes them.
  const std::string group = std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\5\0\0\0\1\0", 20);
  const std::string block = *common::WriteResourceBlock({{3, 1, 0, "IMAGE"}, {14, 1, 0, group}});
  std::string damaged = block;
  damaged[damaged.size() - 24 - 16 + 12] = '\x7f';  // the group's size past the data
  const std::string container = Container(kMeta, "<p></p>");
  // The icon block lies at the end of the loader part, right before the container, and the
  // footer's offset is where it ends. A damaged icon costs only the icon: extraction must still
  // return None and read the settings, with the reason in the log.
  struct Case {
    const char* what;
    std::string loader_part;
    size_t images;
    const char* line;
  } cases[] = {
      {"a program with an icon", kLoader + block, 1, "icon images=1"},
      {"a program without one", kLoader, 0, "no icon"},
      {"a damaged icon", kLoader + damaged, 0, "ERR: the icon is damaged, left out"},
  };
  for (const Case& c : cases) {
    TempFile exe(Executable(c.loader_part, container));
    LoaderPayload payload;
    std::vector<std::string> log;
    ASSERT_EQ(ExtractPayload(exe.path(), payload, [&](const std::string& line) { log.push_back(line); }),
              PayloadError::None)
        << c.what;
    EXPECT_EQ(payload.settings.title, "My_App_") << c.what;
    ASSERT_EQ(payload.icons.size(), c.images) << c.what;
    if (c.images) {
      // An icon file with one image has a header of 6 bytes and one directory entry of 16, so the
      // image itself starts at byte 22.
      EXPECT_EQ(payload.icons[0].substr(22), "IMAGE");
    }
    EXPECT_NE(std::find(log.begin(), log.end(), c.line), log.end()) << c.what;
  }
}

TEST(ExtractPayloadFromFile, FailuresNameWhatIsWrong) {
  const std::string container = Container("{}", "<p></p>");
  std::string lying = Container("{}", "<p></p>", {{"a", "bytes"}});
  // The last 9 bytes are the data length (4) and "bytes" (5), so this is the low byte of that
  // length. It now claims 127 bytes where 5 are left.
  lying[lying.size() - 9] = '\x7f';  // resLen far past the container
  // The rows fail at successive layers: file size, magic, the footer's numbers, then the
  // container. A length one too long reaches into the footer and fails there. One too short still
  // fits the file, so the footer passes, and the parser refuses it because the resource count has
  // 3 of its 4 bytes.
  struct Case {
    const char* what;
    std::string file;
    PayloadError expected;
    const char* message;
  } cases[] = {
      {"the plain loader template", kLoader, PayloadError::BadMagic, "Not a Quorlin standalone application."},
      {"shorter than a footer", "tiny", PayloadError::TooSmall, "Invalid standalone executable (too small)."},
      {"an empty file", "", PayloadError::TooSmall, "Invalid standalone executable (too small)."},
      {"a footer past the file", kLoader + container + Footer(kLoader.size(), container.size() + 1),
       PayloadError::BadOffsetLength, "Corrupt payload (bad offset/length)."},
      {"lengths inside the container past its end", Executable(kLoader, lying), PayloadError::BadContainer,
       "Corrupt payload (damaged contents)."},
      {"a footer that cuts the container short", kLoader + container + Footer(kLoader.size(), container.size() - 1),
       PayloadError::BadContainer, "Corrupt payload (damaged contents)."},
  };
  for (const Case& c : cases) {
    TempFile exe(c.file);
    LoaderPayload payload;
    EXPECT_EQ(ExtractPayload(exe.path(), payload), c.expected) << c.what;
    EXPECT_EQ(PayloadErrorMessage(c.expected), c.message) << c.what;
  }
  LoaderPayload payload;
  EXPECT_EQ(ExtractPayload("/nonexistent/quorlin_loader", payload), PayloadError::CannotRead);
  // A folder can be opened for reading on Linux while reading from it fails, so a successful open
  // alone does not show that the file is usable.
  EXPECT_EQ(ExtractPayload("/tmp", payload), PayloadError::CannotRead);
}

}  // namespace

// The payload the editor's own writer made (tests/fixtures/standalone/): the one file both sides of the
// format are checked against.
namespace {

TEST(GoldenPayload, TheEditorsPayloadReadsBackAsWritten) {
  const std::string folder = std::string(QUORLIN_SOURCE_DIR) + "/tests/fixtures/standalone/";
  std::ifstream description_file(folder + "container.json");
  // A missing or broken description makes parse throw, which gtest reports as a failure of this
  // test.
  const nlohmann::json description = nlohmann::json::parse(description_file);
  LoaderPayload payload;
  ASSERT_EQ(ExtractPayload(folder + "payload.bin", payload), PayloadError::None);

  const nlohmann::json& meta = description["meta"];
  const LoaderSettings& s = payload.settings;
  EXPECT_EQ(s.title, meta["appName"].get<std::string>());
  EXPECT_EQ(s.width, meta["window"]["w"].get<int>());
  EXPECT_EQ(s.height, meta["window"]["h"].get<int>());
  EXPECT_EQ(s.min_width, meta["window"]["minW"].get<int>());
  EXPECT_EQ(s.max_height, meta["window"]["maxH"].get<int>());
  EXPECT_EQ(s.titlebar, meta["titlebar"]["available"].get<bool>());
  EXPECT_EQ(s.radius_br, static_cast<int>(meta["titlebar"]["radiusBR"].get<double>()));  // 6.5 reads as 6
  EXPECT_EQ(s.max_button, meta["titlebar"]["maxBtn"].get<std::string>());
  EXPECT_EQ(s.close_button, meta["titlebar"]["closeBtn"].get<std::string>());
  EXPECT_EQ(s.transparent, meta["transparentBg"].get<bool>());
  // Compared without calling FinishPayload, so this is the page as the editor wrote it, still with
  // its original addresses.
  EXPECT_EQ(payload.html, description["html"].get<std::string>());

  // Every name finds the data of its last entry.
  std::map<std::string, std::string> last;
  for (const auto& r : description["resources"]) {
    const auto data = common::DecodeBase64(r["data"].get<std::string>());
    ASSERT_TRUE(data);
    // Assignment overwrites an earlier entry, which mirrors the table's rule that the later one
    // wins. insert or emplace would keep the first and make the comparison wrong.
    last[r["name"].get<std::string>()] = *data;
  }
  // The table counts names and not entries, so a repeated name must add one only.
  EXPECT_EQ(payload.resources.size(), last.size());
  for (const auto& [name, data] : last) {
    const std::string_view* found = payload.resources.find(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(*found, data) << name;
  }
}

}  // namespace
