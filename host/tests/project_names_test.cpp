// One name rule for a project wherever the page names one: creating it (new), renaming to it
// (rename/) and saving it (save/) accept and refuse the same names, in both projects-folder layouts.
// The page sends names through encodeURIComponent; they are decoded exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/commands/commands.h"
#include "host/loop/event_loop.h"
#include "host/tests/fake_ui.h"
#include "host/tests/http_fixture.h"
#include "host/core/paths.h"
#include "host/core/shared_state.h"

namespace {

namespace fs = std::filesystem;

// The page's encodeURIComponent over UTF-8 bytes.
std::string EncodeUriComponent(const std::string& text) {
  static const std::string kKept = "-_.!~*'()";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
        kKept.find(c) != std::string::npos) {
      out += c;
    } else {
      static const char* kHex = "0123456789ABCDEF";
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct NameRow {
  std::string name;
  bool accepted;
};

// Names a user types; some hold the escape text of a separator, none may name anything but a direct
// child of the projects folder.
const NameRow kNames[] = {
    {"Sale 50%2Foff", true},
    {"50% off", true},
    {"%252F and %5C", true},
    {"a+b=c & d", true},
    {"O'Brien \"quoted\"", true},
    {"Caf\xC3\xA9 \xE2\x98\x95", true},
    {"#1 ?x", true},
    {"a/b", false},
    {"a\\b", false},
    {"..", false},
    {".", false},
    {"tab\there", false},
    {"", false},
    {"%25", true},
    {"v2.0 (final).", true},
    {"...", true},
    {"a b  c ", true},
    {Repeat("\xC3\xA9", 100), true},  // 200 bytes
    {Repeat("x", 300), false},        // longer than any file name the system takes
};

class ProjectNames : public LoopbackServer, public ::testing::WithParamInterface<LoopbackServer::Layout> {
protected:
  void SetUp() override {
    layout_ = GetParam();
    MakeFolders();
    Write(ProjectDocumentPath("Demo"), "{\"version\":2,\"elements\":[]}");
    Start();
  }

  std::optional<Reply> Upload(const std::string& target, const std::string& body) {
    return Fetch(Post(target, body, kTokenLine));
  }

  // new_project_request then new, as the page sends them for a name typed in the host's dialog.
  bool Create(const std::string& name) {
    FakeUi ui;
    HostLoop loop(ui, "1", "1");
    EditorCommands commands(ui, loop, root_ + "/program/");
    ui.dialog_answers = {projects_ + name + ".qui"};
    commands.handle("quorlin", "new_project_request", "");
    const std::string answer = ui.scripts.empty() ? std::string() : ui.scripts.back();
    if (answer.find("cancelled: true") != std::string::npos) return false;
    commands.handle("quorlin", "new", projects_ + name);
    std::error_code error;
    return fs::is_directory(projects_ + name, error) && GetCurrentProject() == name;
  }
};

INSTANTIATE_TEST_SUITE_P(Layouts, ProjectNames,
                         ::testing::Values(LoopbackServer::Layout::Default, LoopbackServer::Layout::Other),
                         [](const auto& info) {
                           return info.param == LoopbackServer::Layout::Default ? std::string("DefaultLocation")
                                                                                : std::string("OtherLocation");
                         });

TEST_P(ProjectNames, NewRenameAndSaveFollowTheSameRule) {
  for (const NameRow& row : kNames) {
    SCOPED_TRACE(row.name);
    const std::string encoded = EncodeUriComponent(row.name);

    // new: the project is created under exactly this name, or not at all. (A file name typed in the
    // dialog never holds a separator: there it ends the folder part of the chosen path.)
    if (row.name.find('/') == std::string::npos) {
      EXPECT_EQ(Create(row.name), row.accepted);
    }

    // save/: the document lands where the layout keeps this very name; a second save replaces it.
    const std::string document = "{\"version\":2,\"elements\":[],\"name\":" + std::to_string(row.name.size()) + "}";
    const auto saved = Upload("/save/" + encoded, document);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status == 200, row.accepted) << saved->status << " " << saved->body;
    if (row.accepted) {
      EXPECT_EQ(Read(ProjectDocumentPath(row.name)), document);
      const auto file = Upload("/save/" + encoded + "/images/a.png", "png");
      ASSERT_TRUE(file);
      EXPECT_EQ(file->status, 200) << file->body;
      EXPECT_EQ(Read(projects_ + row.name + "/images/a.png"), "png");
    }

    // rename/: away from the name and back again, or refused both ways.
    if (row.accepted) {
      const auto away = Upload("/rename/" + encoded + "/Elsewhere", "");
      ASSERT_TRUE(away);
      EXPECT_EQ(away->status, 200) << away->body;
      const auto back = Upload("/rename/Elsewhere/" + encoded, "");
      ASSERT_TRUE(back);
      EXPECT_EQ(back->status, 200) << back->body;
      EXPECT_EQ(Read(ProjectDocumentPath(row.name)), document);
      std::error_code ignored;
      fs::remove_all(projects_ + row.name, ignored);
      fs::remove(projects_ + row.name + ".qui", ignored);
    } else {
      const auto to = Upload("/rename/Demo/" + encoded, "");
      ASSERT_TRUE(to);
      EXPECT_NE(to->status, 200) << to->body;
      EXPECT_EQ(Read(ProjectDocumentPath("Demo")), "{\"version\":2,\"elements\":[]}");
    }
  }
  // Nothing was written outside the projects folder, and nothing but the table's projects inside it.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(projects_)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, layout_ == Layout::Default ? std::vector<std::string>{"Demo"} : std::vector<std::string>{"Demo.qui"});
}

// A name whose folder the file system sees as a project's code folder ("X.fnjs" is the code folder of
// "X": not listed by the picker, deleted with "X") is refused by every command that gives a project
// a name, with the page's message, and nothing is made. Letter case counts as the folder counts it.
TEST_P(ProjectNames, ANameOfACodeFolderIsRefusedByNewSaveAsAndRename) {
  std::error_code ignored;
  const bool folds = fs::exists(projects_ + (layout_ == Layout::Default ? "DEMO" : "DEMO.QUI"), ignored);
  const struct {
    const char* name;
    bool refused;
  } rows[] = {
      {"Demo.fnjs", true},      {".fnjs", true}, {"a b.c.fnjs", true}, {"Demo.FnJs", folds},
      {"Demo.fnjs.old", false}, {"fnjs", false}, {"Demo fnjs", false},
  };
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(projects_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();
  const auto told = [](const FakeUi& ui) {
    return std::count_if(ui.scripts.begin(), ui.scripts.end(),
                         [](const std::string& s) { return s.find("t('toast.projectNameCodeFolder'") != s.npos; });
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string name = row.name;
    FakeUi ui;
    HostLoop loop(ui, "1", "1");
    EditorCommands commands(ui, loop, root_ + "/program/");
    // New, through the host's dialog, and the page's "new" command for the same name.
    ui.dialog_answers = {projects_ + name + ".qui"};
    commands.handle("quorlin", "new_project_request", "");
    EXPECT_EQ(ui.scripts.back().find("cancelled: true") != std::string::npos, row.refused) << ui.scripts.back();
    commands.handle("quorlin", "new", projects_ + name);
    EXPECT_EQ(fs::exists(projects_ + name, ignored), !row.refused);
    EXPECT_EQ(told(ui), row.refused ? 2 : 0);
    fs::remove_all(projects_ + name, ignored);
    // Save as.
    SetCurrentProject("Demo");
    ui.dialog_answers = {projects_ + name + ".qui"};
    commands.handle("quorlin", "save_as", "Demo");
    EXPECT_EQ(ui.ran("_onSaveAsComplete"), !row.refused);
    EXPECT_EQ(told(ui), row.refused ? 3 : 0);
    fs::remove_all(projects_ + name, ignored);
    fs::remove(projects_ + name + ".qui", ignored);
    SetCurrentProject("");
    // rename/.
    const auto renamed = Upload("/rename/Demo/" + EncodeUriComponent(name), "");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->status == 200, !row.refused) << renamed->status << " " << renamed->body;
    if (renamed->status == 200) {
      const auto back = Upload("/rename/" + EncodeUriComponent(name) + "/Demo", "");
      ASSERT_TRUE(back);
      EXPECT_EQ(back->status, 200) << back->body;
    }
    EXPECT_EQ(listing(), before);
  }
}

}  // namespace
