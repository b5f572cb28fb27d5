// The settings line: what each kind of stored text reads as, what shutdown writes, how a new
// projects folder is recorded, and where the files live.
#include "common/user_folders.h"
#include "host/core/settings.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

#include "host/core/paths.h"
#include "runtime/fs.h"

namespace {

namespace fs = std::filesystem;

// Runs literal settings text through the parser, the formatter and the folder replacement, and
// compares each result with values worked out by hand. The text tests need no fixture and pass the
// screen or work area in, so the machine's display plays no part. The later tests use the
// HostFiles fixture to cover real files, a comma locale and the environment variables behind each
// path. Those change process-wide state, so the fixture saves the variables first and puts
// everything back after each test.
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// The accepted flag is compared as well as the four numbers, because a stored rectangle could
// happen to equal the defaults and would then look the same as a rejected one.
struct Expected {
  int64_t x, y, width, height;
  bool accepted;
};
// Expected whenever the rectangle is refused or incomplete. It is the rectangle of a fresh
// HostSettings, which WindowPlacement also starts from; that it equals the test screen is not a
// calculation from the screen size.
constexpr Expected kDefaultRectangle{0, 0, 1920, 1080, false};

// Zoom and folder are expected separately from the rectangle, since a refused rectangle does not
// discard them: the row with three window keys keeps its zoom of 2.00.
struct ReadCase {
  const char* why;
  std::string line;
  Expected rectangle;
  double zoom;
  std::string folder;
};

// Each row is parsed against the same 1920 x 1080 screen, and all seven resulting fields are
// checked, so a row about one member also proves that the others kept their values or defaults.
TEST(SettingsReading, EachStoredTextReadsAsExpected) {
  // The rectangle is taken whole or not at all: all four keys must be present, with x from 0 to
  // 1919 and y from 0 to 1079. Only then are sizes raised to at least 800 x 600. A bad position is
  // refused, not clamped, so x = -8 loses the stored size too. Zoom is clamped to 0.1 to 10 on its
  // own. Its text ends at the next comma, or one character before the end of the line, which is
  // why a final 2.25 without closing text reads as 2.2.
  const ReadCase cases[] = {
      {"all six members",
       R"("x":10,"y":20,"w":1280,"h":800,"zoom":1.25,"projectsFolder":"/home/u/Documents/Quorlin/"})",
       {10, 20, 1280, 800, true},
       1.25,
       "/home/u/Documents/Quorlin/"},
      {"an empty line keeps every default", "", kDefaultRectangle, 1.0, ""},
      {"width and height below their minimums",
       R"("x":0,"y":0,"w":700,"h":500,"zoom":1.00})",
       {0, 0, 800, 600, true},
       1.0,
       ""},
      {"a maximised frame at x = -8 is off the screen", R"("x":-8,"y":0,"w":1280,"h":800})", kDefaultRectangle, 1.0,
       ""},
      {"y at the screen height is off the screen", R"("x":0,"y":1080,"w":1280,"h":800})", kDefaultRectangle, 1.0, ""},
      {"x at the screen width is off the screen", R"("x":1920,"y":0,"w":1280,"h":800})", kDefaultRectangle, 1.0, ""},
      {"the last pixel row is still on the screen",
       R"("x":1919,"y":1079,"w":1280,"h":800})",
       {1919, 1079, 1280, 800, true},
       1.0,
       ""},
      {"three window keys are not enough", R"("x":10,"y":20,"w":1280,"zoom":2.00})", kDefaultRectangle, 2.0, ""},
      {"zoom below the minimum", R"("zoom":0.05,"projectsFolder":"/p/"})", kDefaultRectangle, 0.1, "/p/"},
      {"zoom above the maximum", R"("zoom":25.00,"projectsFolder":"/p/"})", kDefaultRectangle, 10.0, "/p/"},
      {"zoom as the last member: the closing text is dropped",
       R"("x":1,"y":2,"w":900,"h":700,"zoom":1.75})",
       {1, 2, 900, 700, true},
       1.75,
       ""},
      {"zoom at the very end loses its last character", R"("zoom":2.25)", kDefaultRectangle, 2.2, ""},
      {"blanks around the zoom", R"("zoom": 1.50 ,"x":0})", kDefaultRectangle, 1.5, ""},
      {"a comma is not a decimal separator", R"("zoom":1,25,"x":0})", kDefaultRectangle, 1.0, ""},
      {"unreadable numbers read as 0, then the minimums",
       R"("x":a,"y":b,"w":c,"h":d,"zoom":e,"projectsFolder":"/p/"})",
       {0, 0, 800, 600, true},
       0.1,
       "/p/"},
      {"only ten characters after a key are a number",
       R"("x":0,"y":0,"w":123456789012345,"h":800})",
       {0, 0, 1234567890, 800, true},
       1.0,
       ""},
      {"members in another order",
       R"("projectsFolder":"/data/q/","h":700,"w":900,"zoom":3.00,"y":5,"x":6})",
       {6, 5, 900, 700, true},
       3.0,
       "/data/q/"},
      {"a folder without its final slash gets one", R"("zoom":1.00,"projectsFolder":"/home/u/Projects"})",
       kDefaultRectangle, 1.0, "/home/u/Projects/"},
      {"a folder with blanks and accents is taken as written",
       "\"projectsFolder\":\"/home/u/Mes Projets \xC3\xA9t\xC3\xA9\\\\old/\"}", kDefaultRectangle, 1.0,
       "/home/u/Mes Projets \xC3\xA9t\xC3\xA9\\\\old/"},
      {"a quote in the folder, as this version writes it",
       R"("zoom":1.00,"projectsFolder":"/home/u/Bob \u0022B\u0022 files/"})", kDefaultRectangle, 1.0,
       "/home/u/Bob \"B\" files/"},
      {"a backslash and a line break in the folder, as this version writes them",
       R"("projectsFolder":"/home/u/a\u005Cb\u000Ac/"})", kDefaultRectangle, 1.0, "/home/u/a\\b\nc/"},
      {"escapes in either case", R"("projectsFolder":"/p/\u005c\u002f/"})", kDefaultRectangle, 1.0, "/p/\\//"},
      {"what is no escape of ours stays as written", R"("projectsFolder":"/p/\u00E9\u00\u12345\x/"})",
       kDefaultRectangle, 1.0, R"(/p/\u00E9\u00\u12345\x/)"},
      {"an empty folder value is not recognised", R"("zoom":1.00,"projectsFolder":""})", kDefaultRectangle, 1.0, ""},
      {"a folder without its closing quote is not recognised", R"("projectsFolder":"/home/u/Pro)", kDefaultRectangle,
       1.0, ""},
      {"a relative folder is not used", R"("projectsFolder":"Projects/"})", kDefaultRectangle, 1.0, ""},
      {"a key must be quoted and followed by the separator", R"(x:10,"y":20,"w" :1280,"h":800,zoom:2})",
       kDefaultRectangle, 1.0, ""},
  };
  for (const ReadCase& c : cases) {
    // Adds the row's label to any failure in this pass of the loop. The checks below do not stop
    // the test, so one bad row still lets the remaining rows run.
    SCOPED_TRACE(c.why);
    const HostSettings read = ParseHostSettings(c.line, kScreenWidth, kScreenHeight);
    EXPECT_EQ(read.x, c.rectangle.x);
    EXPECT_EQ(read.y, c.rectangle.y);
    EXPECT_EQ(read.width, c.rectangle.width);
    EXPECT_EQ(read.height, c.rectangle.height);
    EXPECT_EQ(read.rectangle_accepted, c.rectangle.accepted);
    EXPECT_DOUBLE_EQ(read.zoom, c.zoom);
    // The folder is compared in its final form, after the escapes are decoded and a missing final
    // slash is added.
    EXPECT_EQ(read.projects_folder, c.folder);
  }
}

// The same stored line is refused or accepted by screen size alone: x = 2000 lies beyond 1920 but
// within 3840. Only the position decides; the table above accepts a 1280-wide window at x = 1919,
// although most of it hangs over the edge.
TEST(SettingsReading, TheRectangleIsTestedAgainstTheScreenGiven) {
  const std::string line = R"("x":2000,"y":100,"w":1280,"h":800})";
  EXPECT_FALSE(ParseHostSettings(line, 1920, 1080).rectangle_accepted);
  EXPECT_TRUE(ParseHostSettings(line, 3840, 2160).rectangle_accepted);
  EXPECT_FALSE(ParseHostSettings(line, 0, 0).rectangle_accepted) << "no screen known: nothing is on it";
}

// A laptop's 1366 x 768 with a 32-pixel panel on top, a full-HD monitor without a window manager, and
// a monitor with its work area to the right of a dock: the window always opens whole and in sight.
TEST(WindowPlacement, TheWindowIsBroughtInsideTheWorkArea) {
  // The last four members are the rectangle expected after fitting; the stored settings and the
  // area are the input.
  struct Row {
    const char* what;
    HostSettings stored;
    WorkArea area;
    int64_t x, y, width, height;
  };
  // A first start goes through the same fitting as a stored window, so the default size also has
  // to shrink on a small screen.
  const auto first = [] { return HostSettings{}; };  // no accepted rectangle: 0, 0, 1920, 1080
  // Sets the accepted flag by hand, to give the state that parsing leaves after a good stored
  // rectangle.
  const auto saved = [](int64_t x, int64_t y, int64_t w, int64_t h) {
    HostSettings s;
    s.x = x, s.y = y, s.width = w, s.height = h, s.rectangle_accepted = true;
    return s;
  };
  // The last two numbers of an area are taken off its width and height before the window is
  // fitted. The laptop leaves 1366 - 16 = 1350 by 736 - 48 = 688, the docked monitor 1856 - 16 =
  // 1840 by 1080 - 48 = 1032.
  const WorkArea laptop{0, 32, 1366, 736, 16, 48}, bare{0, 0, 1920, 1080, 0, 0}, docked{64, 0, 1856, 1080, 16, 48};
  // Size is limited first, then position, so that the far edge stays inside. On the laptop a
  // 1000-wide window can start at 1350 - 1000 = 350 at most, and a 600-high one at 32 + 688 - 600
  // = 120. The limit wins over the 800 x 600 minimum used in reading, hence 640 x 480 on the small
  // screen. An all-zero area is left out of the calculation, as it would otherwise shrink the
  // window to nothing.
  const Row rows[] = {
      {"first start on a laptop", first(), laptop, 0, 32, 1350, 688},
      {"first start where 1920 x 1080 fits", first(), bare, 0, 0, 1920, 1080},
      {"first start beside a dock", first(), docked, 64, 0, 1840, 1032},
      {"a stored window that fits stays", saved(100, 80, 1000, 600), laptop, 100, 80, 1000, 600},
      {"a big-monitor size on the laptop", saved(300, 200, 1900, 1000), laptop, 0, 32, 1350, 688},
      {"a window under the panel moves down", saved(10, 0, 800, 600), laptop, 10, 32, 800, 600},
      {"a window past the right edge moves left", saved(1200, 100, 1000, 600), laptop, 350, 100, 1000, 600},
      {"a window past the bottom moves up", saved(0, 700, 800, 600), laptop, 0, 120, 800, 600},
      {"the minimum size yields to a small screen", saved(0, 0, 800, 600), {0, 0, 640, 480, 0, 0}, 0, 0, 640, 480},
      {"no work area known changes nothing", saved(5, 6, 2000, 3000), {}, 5, 6, 2000, 3000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Fitting changes the settings in place, so it works on a copy of the constant row.
    HostSettings settings = row.stored;
    FitWindowToWorkArea(settings, row.area);
    EXPECT_EQ(settings.x, row.x);
    EXPECT_EQ(settings.y, row.y);
    EXPECT_EQ(settings.width, row.width);
    EXPECT_EQ(settings.height, row.height);
  }
}

// The log shows the values in effect, not the stored text: 25.00 appears as the clamped 10.00, and
// /p with its added slash.
TEST(SettingsReading, ZoomAndFolderAreLogged) {
  std::vector<std::string> log;
  ParseHostSettings(R"("zoom":25.00,"projectsFolder":"/p"})", kScreenWidth, kScreenHeight, &log);
  EXPECT_EQ(log, (std::vector<std::string>{"Settings zoom: 10.00", "Settings projects folder: /p/"}));
  // Emptied so that the next check sees only what the second call adds.
  log.clear();
  // A complete, acceptable rectangle without zoom or folder logs nothing, so neither defaults nor
  // window members produce a line.
  ParseHostSettings(R"("x":1,"y":2,"w":900,"h":700})", kScreenWidth, kScreenHeight, &log);
  EXPECT_TRUE(log.empty());
}

// The text has a closing brace but no opening one, and the reader's cases use the same form. Zoom
// has exactly two decimals, so 1.0 becomes 1.00 and 0.666 is rounded to 0.67.
TEST(SettingsWriting, ShutdownTextHasTheFixedLayout) {
  EXPECT_EQ(FormatHostSettings(10, 20, 1280, 800, 1.25, "/home/u/Documents/Quorlin/"),
            R"("x":10,"y":20,"w":1280,"h":800,"zoom":1.25,"projectsFolder":"/home/u/Documents/Quorlin/"})");
  // A negative position is written as it is. The range check belongs to reading, where this x
  // would make the whole rectangle fall back to the defaults.
  EXPECT_EQ(FormatHostSettings(-8, 0, 800, 600, 1.0, "/p/"),
            R"("x":-8,"y":0,"w":800,"h":600,"zoom":1.00,"projectsFolder":"/p/"})");
  EXPECT_EQ(FormatHostSettings(0, 0, 800, 600, 0.666, "/p/"),
            R"("x":0,"y":0,"w":800,"h":600,"zoom":0.67,"projectsFolder":"/p/"})");
}

// The values sit on the limits the reader enforces, such as 800 x 600, zoom 0.1 and 10.0, and
// position 1919, 1079, so a limit that is off by one shows up as a changed value. No zoom has more
// than two decimals, because further digits would be lost in writing.
TEST(SettingsWriting, WhatShutdownWritesReadsBack) {
  struct Case {
    int64_t x, y, width, height;
    double zoom;
    std::string folder;
  } cases[] = {
      {10, 20, 1280, 800, 1.25, "/home/u/Documents/Quorlin/"},
      {0, 0, 800, 600, 0.1, "/p/"},
      {1919, 1079, 3000, 2000, 10.0, "/home/u/a, b: c/"},  // separators inside the folder
      // Characters that would end the value or the line, and a folder that looks like members.
      {10, 20, 1280, 800, 1.25, "/home/u/Bob \"B\" files/"},
      {10, 20, 1280, 800, 1.25, "/home/u/back\\slash\\/"},
      {10, 20, 1280, 800, 1.25, "/home/u/two\nlines\r\t/"},
      {10, 20, 1280, 800, 1.25, "/home/u/\",\"zoom\":5.00,\"x\":9,\"projectsFolder\":\"/elsewhere/"},
      {10, 20, 1280, 800, 1.25, "/home/u/\\u0022 as text/"},
  };
  for (const Case& c : cases) {
    const HostSettings read = ParseHostSettings(FormatHostSettings(c.x, c.y, c.width, c.height, c.zoom, c.folder),
                                                kScreenWidth, kScreenHeight);
    EXPECT_TRUE(read.rectangle_accepted);
    EXPECT_EQ(read.x, c.x);
    EXPECT_EQ(read.y, c.y);
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_DOUBLE_EQ(read.zoom, c.zoom);
    EXPECT_EQ(read.projects_folder, c.folder);
  }
}

// The replacement works on the stored text and leaves the other members character for character as
// they were. It needs a fixed point to write at: the closing quote of the old value, or the
// closing brace when the key is missing. With neither, the text is returned unchanged. For
// "x":1,"zoom":1.50}junk the cut is at the brace, then a comma, the new member and a new brace
// follow.
TEST(ProjectsFolderRecording, RewritesOnlyWhatItShould) {
  // Both members hold the whole text, so the comparison also catches a doubled quote or leftovers
  // of a longer old value.
  struct Case {
    const char* why;
    std::string before, after;
  } cases[] = {
      {"an empty file gets only the folder member", "", R"({"projectsFolder":"/new/"})"},
      {"the value is replaced, keeping one closing quote", R"("x":1,"zoom":1.00,"projectsFolder":"/old/longer/path/"})",
       R"("x":1,"zoom":1.00,"projectsFolder":"/new/"})"},
      {"a shorter old value", R"("projectsFolder":"/a/","x":1})", R"("projectsFolder":"/new/","x":1})"},
      {"an empty old value", R"("zoom":1.00,"projectsFolder":""})", R"("zoom":1.00,"projectsFolder":"/new/"})"},
      {"a value without its closing quote stays as it was", R"("x":1,"projectsFolder":"/old)",
       R"("x":1,"projectsFolder":"/old)"},
      {"a missing key goes before the closing text; what follows it is dropped", R"("x":1,"zoom":1.50}junk)",
       R"("x":1,"zoom":1.50,"projectsFolder":"/new/"})"},
      {"without key and closing text nothing changes", R"("x":1,"zoom":1.50)", R"("x":1,"zoom":1.50)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ReplaceProjectsFolderMember(c.before, "/new/"), c.after);
  }
}

// Joins the writer, the replacement and the reader, since text that looks right in the table above
// is of use only if the next start can read it.
TEST(ProjectsFolderRecording, TheNewFolderReadsBackWithTheOtherMembersIntact) {
  const std::string before = FormatHostSettings(10, 20, 1280, 800, 1.25, "/old/");
  const HostSettings read =
      ParseHostSettings(ReplaceProjectsFolderMember(before, "/home/u/New Place/"), kScreenWidth, kScreenHeight);
  EXPECT_EQ(read.projects_folder, "/home/u/New Place/");
  EXPECT_EQ(read.width, 1280);
  EXPECT_DOUBLE_EQ(read.zoom, 1.25);
  // Starting from empty text gives a line with an opening brace, unlike the shutdown layout. The
  // reader must find the key in both forms.
  EXPECT_EQ(ParseHostSettings(ReplaceProjectsFolderMember("", "/n/"), 1920, 1080).projects_folder, "/n/");

  // A folder whose name holds quotes and backslashes, moved to and read back at the next start.
  const std::string awkward = "/home/u/Bob \"B\" files\\2/";
  // The replacement has to escape the folder just as the shutdown writer does.
  const std::string moved = ReplaceProjectsFolderMember(before, awkward);
  EXPECT_EQ(ParseHostSettings(moved, kScreenWidth, kScreenHeight).projects_folder, awkward);
  // Replaces a value that was itself escaped. Had its inner quotes been stored raw, the first of
  // them would pass for the end of the value and the rest would stay behind in the line.
  EXPECT_EQ(ParseHostSettings(ReplaceProjectsFolderMember(moved, "/n/"), 1920, 1080).projects_folder, "/n/");
  EXPECT_EQ(ParseHostSettings(ReplaceProjectsFolderMember("", awkward), 1920, 1080).projects_folder, awkward);
}

// A scratch folder, and the environment variables that decide where files live, restored afterwards.
class HostFiles : public ::testing::Test {
protected:
  // The variables are saved before the assertion that can stop this method, because TearDown runs
  // even then and must have the old values to restore.
  void SetUp() override {
    for (const char* name : kVariables) saved_.emplace_back(name, Get(name));
    // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over the
    // six X characters.
    char pattern[] = "/tmp/host-settings-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = std::string(pattern) + "/";
  }
  // A variable that was unset is removed again instead of being set to empty text, as the two
  // states differ for code that reads the environment.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
    // The locale belongs to the whole process; a comma locale left in place would change number
    // formatting in later tests.
    std::setlocale(LC_ALL, "C");
    // With an error code, remove_all reports trouble without throwing, so cleaning up cannot fail
    // a test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Returns a copy, since the pointer from getenv may stop being valid once the variable is
  // changed.
  static std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  // Creates missing parent folders first. A failed assertion here leaves only this helper; the
  // calling test carries on with its next statement.
  void Put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  // Every variable that a test or UseCommaLocale changes must be listed here, otherwise its new
  // value leaks into the tests that follow.
  static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LOCPATH"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  // Ends in a slash, so tests append names directly.
  std::string dir_;
};

using SettingsFile = HostFiles;

// Selects a locale with a comma as decimal separator: an installed one, else one compiled into the
// scratch folder from the system's locale sources. False when neither is possible.
bool UseCommaLocale(const std::string& scratch) {
  // Asks the active locale for its separator, because a successful setlocale alone does not prove
  // that numbers are printed with a comma.
  const auto comma = [] { return std::string(std::localeconv()->decimal_point) == ","; };
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name) && comma()) return true;
  }
  const std::string command = "localedef -i de_DE -f UTF-8 '" + scratch + "locale/de_DE.UTF-8' >/dev/null 2>&1";
  // Must come before the command runs, as localedef is given a path inside this folder.
  fs::create_directories(scratch + "locale");
  if (std::system(command.c_str()) != 0) return false;
  // glibc looks for locales below LOCPATH, so it has to be set before the setlocale call that
  // should find the new one. TearDown restores it.
  setenv("LOCPATH", (scratch + "locale").c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") && comma();
}

// Number formatting that follows the locale would store 1,25, which the reader takes as 1.0;
// parsing that follows it would stop at the point in 1.25. Both directions are therefore checked.
TEST_F(SettingsFile, RoundTripKeepsADecimalPointUnderACommaLocale) {
  if (!UseCommaLocale(dir_)) GTEST_SKIP() << "no comma-decimal locale can be selected or built here";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.2f", 1.25);
  ASSERT_STREQ(printed, "1,25") << "the locale is not in effect, the test would prove nothing";

  const std::string path = dir_ + "config/quorlin/settings.txt";  // the folder does not exist yet
  ASSERT_TRUE(WriteHostSettings(path, 10, 20, 1280, 800, 1.25, "/home/u/Documents/Quorlin/"));
  bool ok = false;
  // Looks at the raw line before using the reader, so that a writer and reader agreeing on a wrong
  // format cannot pass.
  const std::string line = rt_file_read_first_line(path, &ok);
  ASSERT_TRUE(ok);
  EXPECT_NE(line.find(R"("zoom":1.25,)"), std::string::npos) << line;
  const HostSettings read = ReadHostSettings(path, kScreenWidth, kScreenHeight);
  EXPECT_DOUBLE_EQ(read.zoom, 1.25);
  EXPECT_EQ(read.width, 1280);
  EXPECT_EQ(read.projects_folder, "/home/u/Documents/Quorlin/");
}

// A missing file is no error to the caller; it reads like an empty line.
TEST_F(SettingsFile, AMissingFileGivesEveryDefault) {
  const HostSettings read = ReadHostSettings(dir_ + "missing.txt", kScreenWidth, kScreenHeight);
  EXPECT_FALSE(read.rectangle_accepted);
  EXPECT_EQ(read.width, 1920);
  EXPECT_DOUBLE_EQ(read.zoom, 1.0);
  EXPECT_EQ(read.projects_folder, "");
}

// The second line holds a valid folder member that a search through the whole file would find. The
// Windows line ending must not disturb the zoom before it.
TEST_F(SettingsFile, OnlyTheFirstLineCounts) {
  Put(dir_ + "settings.txt", "\"zoom\":2.00}\r\n\"projectsFolder\":\"/second/line/\"}");
  const HostSettings read = ReadHostSettings(dir_ + "settings.txt", kScreenWidth, kScreenHeight);
  EXPECT_DOUBLE_EQ(read.zoom, 2.0);
  EXPECT_EQ(read.projects_folder, "");
}

// The folder standing at the target path cannot be opened for writing, which gives a dependable
// failure. The second write replaces existing text, and the exact comparison shows that nothing of
// it remains.
TEST_F(SettingsFile, WritingReplacesTheWholeLineAndReportsFailure) {
  Put(dir_ + "settings.txt", "old");
  fs::create_directory(dir_ + "settings.txt.d");
  EXPECT_FALSE(WriteHostSettings(dir_ + "settings.txt.d", 0, 0, 800, 600, 1.0, "/p/")) << "a folder stands there";
  EXPECT_TRUE(WriteHostSettings(dir_ + "settings.txt", 0, 0, 800, 600, 1.0, "/p/"));
  EXPECT_EQ(rt_file_read_first_line(dir_ + "settings.txt"),
            R"("x":0,"y":0,"w":800,"h":600,"zoom":1.00,"projectsFolder":"/p/"})");
}

using Locations = HostFiles;

// One variable is given without a final slash and one with it, and both must yield a single slash
// before the program's folder. The second half checks the fallbacks below HOME, for an unset value
// and for a relative one.
TEST_F(Locations, FollowTheXdgFolders) {
  setenv("HOME", (dir_ + "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir_ + "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir_ + "data/").c_str(), 1);
  EXPECT_EQ(HostConfigDir(), dir_ + "config/quorlin/");
  EXPECT_EQ(HostSettingsPath(), dir_ + "config/quorlin/settings.txt");
  EXPECT_EQ(common::DataDir(), dir_ + "data/quorlin/");

  unsetenv("XDG_CONFIG_HOME");
  setenv("XDG_DATA_HOME", "relative/data", 1);  // relative values are ignored by the convention
  EXPECT_EQ(HostSettingsPath(), dir_ + "home/.config/quorlin/settings.txt");
  EXPECT_EQ(common::DataDir(), dir_ + "home/.local/share/quorlin/");
}

// The fallback folder itself is not fixed here, only that each path is absolute; a relative one
// would depend on the directory the program was started from.
TEST_F(Locations, AnUnsetHomeNeverGivesARelativePath) {
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
  for (const std::string& path : {HostSettingsPath(), common::DataDir(), DefaultProjectsFolder()}) {
    // Stops the test before path[0] is read from an empty string.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/') << path;
  }
}

TEST_F(Locations, TheDefaultProjectsFolderIsInTheDocumentsFolder) {
  const std::string home = dir_ + "home";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir_ + "config").c_str(), 1);
  const std::string user_dirs = dir_ + "config/user-dirs.dirs";
  // An absent user_dirs value means that no file is written at all, which is a different case from
  // a file without a documents line.
  struct Case {
    const char* why;
    std::optional<std::string> user_dirs;
    std::string folder;
  } cases[] = {
      {"no user-dirs file", std::nullopt, home + "/Documents/Quorlin/"},
      {"a folder below $HOME",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       home + "/Dokumente/Quorlin/"},
      {"an absolute folder", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs/Quorlin/"},
      {"escaped characters", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", home + "/My \"Docs\"/Quorlin/"},
      {"a disabled documents folder", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home + "/Documents/Quorlin/"},
      {"a relative folder", "XDG_DOCUMENTS_DIR=\"Documents\"\n", home + "/Documents/Quorlin/"},
      {"no documents line", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", home + "/Documents/Quorlin/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Clears the previous row's file so that rows do not depend on their order. The folder
    // expected changes from row to row within one process, so a result remembered from an earlier
    // call would fail.
    fs::remove(user_dirs);
    if (c.user_dirs) Put(user_dirs, *c.user_dirs);
    EXPECT_EQ(DefaultProjectsFolder(), c.folder);
    EXPECT_EQ(DefaultProjectsFolder(), DefaultProjectsFolder()) << "the default must compare equal each time";
  }
}

// Text that already ends in a slash comes back unchanged, so applying the function twice does no
// harm.
TEST(TrailingSlash, IsAddedOnlyWhenMissing) {
  EXPECT_EQ(common::WithTrailingSlash("/a/b"), "/a/b/");
  EXPECT_EQ(common::WithTrailingSlash("/a/b/"), "/a/b/");
  EXPECT_EQ(common::WithTrailingSlash("/"), "/");
  EXPECT_EQ(common::WithTrailingSlash(""), "") << "an empty folder must not turn into the root folder";
}

}  // namespace
