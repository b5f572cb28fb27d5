#include "host/bridge/window_services.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "host/commands/cli_project.h"
#include "host/tests/fake_ui.h"
#include "host/core/registry.h"
#include "host/core/shared_state.h"
#include "host/tests/temp_home.h"
#include "runtime/fs.h"

namespace fs = std::filesystem;

namespace {

// Every file and folder below `root` with the bytes of each file: what a refused delivery must leave.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    tree[relative] = entry.is_directory() ? "<folder>" : TempHome::read(entry.path().string());
  }
  return tree;
}

class PageReadyTest : public testing::Test {
protected:
  std::string write(const std::string& relative, const std::string& text) { return home_.write(relative, text); }

  TempHome home_;
  fs::path root_ = home_.root();
  FakeUi ui_;
};

}  // namespace

TEST_F(PageReadyTest, ShowsTheWindowAndOffersTheLastProjectOnlyWhenItsDocumentHoldsSomething) {
  HostLoop loop(ui_, "1", "1");
  WindowServices services(ui_, loop);

  SetCurrentProject("O'Brien \"demo\"");
  write("projects/O'Brien \"demo\".qui", "{}");
  services.page_ready();
  EXPECT_TRUE(ui_.visible);
  EXPECT_TRUE(loop.page_ready());
  EXPECT_TRUE(ui_.ran(R"(_onLastProject("O\'Brien \"demo\""))"));

  ui_.scripts.clear();
  write("projects/O'Brien \"demo\".qui", "");
  services.page_ready();
  EXPECT_TRUE(ui_.scripts.empty());

  fs::remove(root_ / "projects" / "O'Brien \"demo\".qui");
  services.page_ready();
  EXPECT_TRUE(ui_.scripts.empty());
}

TEST_F(PageReadyTest, TheLastProjectComesFromTheStoreAnEarlierRunLeft) {
  write("config/quorlin/registry.json", R"({"Software\\Quorlin": {"LastProject": "Earlier"}})");
  write("projects/Earlier.qui", "{}");
  HostLoop loop(ui_, "1", "1");
  WindowServices services(ui_, loop);
  services.page_ready();
  EXPECT_TRUE(ui_.ran(R"(_onLastProject("Earlier"))"));

  ui_.scripts.clear();
  SetCurrentProject("Later");  // the next run's page_ready offers this one instead
  write("projects/Later.qui", "{}");
  services.page_ready();
  EXPECT_TRUE(ui_.ran(R"(_onLastProject("Later"))"));
  EXPECT_EQ(RegistryReadValue(RegistryRoot::kCurrentUser, "\\Software\\Quorlin\\", "LastProject"), "Later");

  ui_.scripts.clear();  // a name the store holds but no page could have sent
  RegistryWriteString(kHostRegistryKey, kLastProjectValue, "../projects/Later");
  services.page_ready();
  EXPECT_TRUE(ui_.scripts.empty());
}

TEST_F(PageReadyTest, CommandLineProjectIsDeliveredAfterThePageIsReady) {
  const std::string doc = R"({"version":2,"elements":[],"name":"it's \"new\"\n"})";
  const std::string source = write("elsewhere/Demo.QUI", doc);
  std::string error;
  auto project = ReadCommandLineProject("  " + source + " ", &error);
  ASSERT_TRUE(project) << error;
  EXPECT_EQ(project->name, "Demo");

  HostLoop loop(ui_, "1", "1");
  WindowServices services(ui_, loop);
  services.set_pending_cli_project(*project);
  services.page_ready();

  std::string copied;
  ASSERT_TRUE(rt_file_read_all(ProjectDocumentPath("Demo"), copied));
  EXPECT_EQ(copied, doc);
  EXPECT_TRUE(fs::is_directory(root_ / "projects" / "Demo" / "images"));
  EXPECT_EQ(GetCurrentProject(), "Demo");
  EXPECT_TRUE(ui_.ran(CliProjectScript("Demo", doc)));
  EXPECT_FALSE(ui_.ran("_onLastProject"));  // the page opens it itself, once

  ui_.scripts.clear();
  services.page_ready();  // a reload does not deliver it again
  EXPECT_FALSE(ui_.ran("_cliProjectJson"));
}

TEST_F(PageReadyTest, CommandLineProjectAsksBeforeReplacingADifferentDocument) {
  write("projects/Demo.qui", R"({"version":2,"old":true})");
  const std::string source = write("in/Demo.qui", R"({"version":2,"new":true})");
  auto project = ReadCommandLineProject(source, nullptr);
  ASSERT_TRUE(project);

  ui_.answer_yes = false;
  EXPECT_EQ(DeliverCommandLineProject(*project, ui_)->name, "Demo (2)");
  EXPECT_EQ(ui_.questions.size(), 1u);
  std::string kept, added;
  rt_file_read_all(ProjectDocumentPath("Demo"), kept);
  rt_file_read_all(ProjectDocumentPath("Demo (2)"), added);
  EXPECT_EQ(kept, R"({"version":2,"old":true})");
  EXPECT_EQ(added, project->document);

  ui_.answer_yes = true;
  EXPECT_EQ(DeliverCommandLineProject(*project, ui_)->name, "Demo");
  rt_file_read_all(ProjectDocumentPath("Demo"), kept);
  EXPECT_EQ(kept, project->document);

  ui_.questions.clear();  // the same document again: nothing to ask
  EXPECT_EQ(DeliverCommandLineProject(*project, ui_)->name, "Demo");
  EXPECT_TRUE(ui_.questions.empty());
}

TEST_F(PageReadyTest, CommandLineArgumentsThatAreNoUsableProject) {
  // Special files: reading a pipe would wait for a writer for ever, a device would never end.
  const std::string fifo = (root_ / "x" / "Pipe.qui").string();
  fs::create_directories(root_ / "x");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", root_ / "x" / "Zero.qui");
  fs::create_directories(root_ / "x" / "Folder.qui");
  // A sparse file one byte over the document limit: refused without being read.
  const std::string huge = write("x/Huge.qui", "{");
  fs::resize_file(huge, kProjectDocumentLimit + 1);
  const struct {
    std::string argument;
    bool reported;
  } cases[] = {
      {"", false},
      {"notes.txt", false},
      {write("x/missing-dir/../broken.qui", "{not json"), true},
      {(root_ / "x" / "absent.qui").string(), true},
      {write("x/.qui", "{}"), true},
      {write("x/..qui", "{}"), true},
      {write("x/back\\slash.qui", "{}"), true},
      // The name of a project's code folder, which the picker passes over and a delete of "Keep" takes.
      {write("x/Keep.fnjs.qui", "{}"), true},
      // JSON, but no project document: the page takes only an object.
      {write("x/Array.qui", "[1, 2]"), true},
      {write("x/Text.qui", "\"a document?\""), true},
      {write("x/Nothing.qui", "null"), true},
      {write("x/Number.qui", "42"), true},
      {write("x/Empty.qui", ""), true},
      {fifo, true},
      {(root_ / "x" / "Zero.qui").string(), true},
      {(root_ / "x" / "Folder.qui").string(), true},
      {huge, true},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadCommandLineProject(c.argument, &error)) << c.argument;
    EXPECT_EQ(!error.empty(), c.reported) << c.argument;
  }
  // Nothing was copied into the projects folder and no project became the last one.
  EXPECT_TRUE(fs::is_empty(root_ / "projects") || !fs::exists(root_ / "projects"));
  EXPECT_EQ(LastProject(), "");
}

TEST_F(PageReadyTest, ALinkToAProjectDocumentIsRead) {
  const std::string real = write("x/real.qui", R"({"version":2})");
  fs::create_symlink(real, root_ / "x" / "Linked.qui");
  auto project = ReadCommandLineProject((root_ / "x" / "Linked.qui").string(), nullptr);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->name, "Linked");
  EXPECT_EQ(project->document, R"({"version":2})");
}

TEST_F(PageReadyTest, WhyACommandLineProjectCannotBeOpenedIsToldAboveTheShownWindow) {
  HostLoop loop(ui_, "1", "1");
  WindowServices services(ui_, loop);
  services.set_pending_cli_error("\"x.qui\" cannot be opened: it is not a regular file.");
  EXPECT_TRUE(ui_.messages.empty());
  services.page_ready();
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0], "\"x.qui\" cannot be opened: it is not a regular file.");
  EXPECT_TRUE(ui_.message_above_window[0]);
  services.page_ready();  // told once
  EXPECT_EQ(ui_.messages.size(), 1u);
}

// A later start hands over its file: while the page is not up it waits for page_ready as at start;
// once it is up, the window comes forward and the page is asked first (it may hold unsaved changes),
// and only the page's yes copies and opens the file, by the same delivery as at start.
TEST_F(PageReadyTest, AFileALaterStartHandsOverOpensAsAtStartOnceThePageTakesIt) {
  const std::string early_doc = R"({"version":2,"elements":[],"n":1})";
  const std::string later_doc = R"({"version":2,"elements":[],"n":"it's\n"})";
  const std::string early = write("in/Early.qui", early_doc);
  const std::string later = write("in/From files ü.qui", later_doc);
  HostLoop loop(ui_, "1", "1");
  WindowServices services(ui_, loop);

  services.open_command_line_argument(early);  // before the page is up
  EXPECT_TRUE(ui_.scripts.empty());
  services.page_ready();
  EXPECT_TRUE(ui_.ran(CliProjectScript("Early", early_doc)));

  ui_.scripts.clear();
  ui_.visible = false;
  services.open_command_line_argument(later);
  EXPECT_TRUE(ui_.visible);
  EXPECT_TRUE(ui_.ran("_qlOfferCliProject()"));
  EXPECT_FALSE(ui_.ran("_cliProjectJson"));
  EXPECT_FALSE(fs::exists(ProjectDocumentPath("From files ü")));  // nothing happens before the page's yes
  EXPECT_EQ(GetCurrentProject(), "Early");

  services.take_offered_cli_project();
  std::string copied;
  ASSERT_TRUE(rt_file_read_all(ProjectDocumentPath("From files ü"), copied));
  EXPECT_EQ(copied, later_doc);
  EXPECT_EQ(GetCurrentProject(), "From files ü");
  EXPECT_TRUE(ui_.ran(CliProjectScript("From files ü", later_doc)));

  ui_.scripts.clear();
  services.take_offered_cli_project();  // taken once; a stray yes opens nothing
  EXPECT_TRUE(ui_.scripts.empty());
}

TEST_F(PageReadyTest, WhatALaterStartHandsOverThatIsNoProjectIsToldOrIgnored) {
  HostLoop loop(ui_, "1", "1");
  WindowServices services(ui_, loop);
  services.page_ready();
  ui_.scripts.clear();
  const std::string broken = write("in/Broken.qui", "[1]");
  const struct {
    std::string argument;
    size_t messages;
  } cases[] = {{write("in/notes.txt", "{}"), 0}, {broken, 1}, {(root_ / "in" / "absent.qui").string(), 2}};
  for (const auto& c : cases) {
    services.open_command_line_argument(c.argument);
    EXPECT_EQ(ui_.messages.size(), c.messages) << c.argument;
  }
  EXPECT_EQ(ui_.messages[0], "\"" + broken + "\" cannot be opened: the file is not a project document.");
  services.take_offered_cli_project();
  EXPECT_FALSE(ui_.ran("_qlOfferCliProject") || ui_.ran("_cliProjectJson"));
  EXPECT_EQ(LastProject(), "");
}

// The page may refuse a document the host copied and made current (a newer version, a broken design): the
// host then goes back to exactly what it had (the open project the server serves and exports, the last
// project remembered) and the projects folder to what it held, in both layouts: a project that was there
// keeps its folder, its pictures and its document; a folder the copy made goes.
TEST_F(PageReadyTest, ACommandLineProjectThePageRefusesIsTakenBack) {
  const std::string refused = R"({"version":999,"elements":[]})";
  const std::string picture = "\x89PNG picture";
  const struct {
    const char* what;
    bool default_layout;
    bool page_up;      // a later start's file, else the first start's own
    const char* open;  // the project open in the editor ("" none)
    bool b_exists;     // a project "B" with another document and a picture is there
    bool replace;      // the answer to "Replace it?"
    const char* delivered_as;
  } cases[] = {
      {"later start, new name", false, true, "A", false, true, "B"},
      {"later start, new name, default layout", true, true, "A", false, true, "B"},
      {"first start, nothing open", false, false, "", false, true, "B"},
      {"first start, nothing open, default layout", true, false, "", false, true, "B"},
      {"replacing B", false, true, "A", true, true, "B"},
      {"replacing B, default layout", true, true, "A", true, true, "B"},
      {"beside B", true, true, "A", true, false, "B (2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path projects = c.default_layout ? root_ / "Documents" / "Quorlin" : root_ / "projects";
    fs::remove_all(projects);
    fs::create_directories(projects);
    HostState().set_projects_folder(projects.string() + "/");
    ASSERT_EQ(IsDefaultProjectsFolder(), c.default_layout);
    HostState().set_current_project("");
    RegistryWriteString(kHostRegistryKey, kLastProjectValue, "Earlier");
    const auto make = [&](const std::string& name, const std::string& document) {
      fs::create_directories(ProjectFolderPath(name) + "images");
      write(fs::relative(ProjectDocumentPath(name), root_).string(), document);
      write(fs::relative(ProjectFolderPath(name) + "images/pic.png", root_).string(), picture);
    };
    make("A", R"({"version":2,"elements":[]})");
    if (c.b_exists) make("B", R"({"version":2,"b":true})");
    if (*c.open) SetCurrentProject(c.open);
    HostState().set_standalone_save_path(*c.open ? "/out/A-program" : "");
    const std::string last_before = LastProject();
    const auto before = Tree(projects);

    FakeUi ui;
    ui.answer_yes = c.replace;
    HostLoop loop(ui, "1", "1");
    WindowServices services(ui, loop);
    const std::string file = write("in/B.qui", refused);
    if (c.page_up) {
      services.page_ready();
      services.open_command_line_argument(file);
      services.take_offered_cli_project();
    } else {
      services.open_command_line_argument(file);
      services.page_ready();
    }
    ASSERT_TRUE(ui.ran(CliProjectScript(c.delivered_as, refused)));
    ASSERT_EQ(GetCurrentProject(), c.delivered_as);

    services.withdraw_cli_project("Other");  // not the delivered one: nothing happens
    EXPECT_EQ(GetCurrentProject(), c.delivered_as);
    services.withdraw_cli_project(c.delivered_as);
    EXPECT_EQ(GetCurrentProject(), c.open);
    EXPECT_EQ(LastProject(), last_before);
    EXPECT_EQ(HostState().standalone_save_path(), *c.open ? "/out/A-program" : "");
    EXPECT_EQ(Tree(projects), before);

    SetCurrentProject("A");  // a stray second refusal, after another open, changes nothing
    services.withdraw_cli_project(c.delivered_as);
    EXPECT_EQ(GetCurrentProject(), "A");
  }
}

// What was put into the copy's folders after the delivery is not the host's to remove.
TEST_F(PageReadyTest, ATakenBackCopyLeavesWhatWasWrittenSince) {
  SetCurrentProject("A");
  const auto delivery = DeliverCommandLineProject({"", "B", R"({"version":999})"}, ui_);
  ASSERT_TRUE(delivery);
  write("projects/B/images/later.png", "later");
  WithdrawCommandLineProject(*delivery);
  EXPECT_EQ(GetCurrentProject(), "A");
  EXPECT_FALSE(fs::exists(ProjectDocumentPath("B")));
  EXPECT_TRUE(fs::exists(root_ / "projects" / "B" / "images" / "later.png"));
  EXPECT_FALSE(fs::exists(root_ / "projects" / "B" / "Videos"));
}
