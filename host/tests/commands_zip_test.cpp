// export_project_zip and import_project_zip as the page meets them: what each dialog, question and
// answer leads to, on disk and in the page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "host/commands/commands.h"
#include "host/tests/fake_ui.h"
#include "host/core/project_paths.h"
#include "host/zip/project_zip.h"
#include "common/script.h"
#include "host/core/shared_state.h"
#include "host/tests/temp_home.h"
#include "host/tests/zip_fixtures.h"
#include "runtime/fs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDocument = R"({"version":2,"elements":[{"id":"a"}]})";

class ZipCommands : public testing::Test {
protected:
  ZipCommands() {
    home_.write("projects/Demo.qui", kDocument);
    home_.write("projects/Demo/images/pic.png", "png");
    home_.write("projects/Other.qui", "{}");
  }

  // A command as the page sends it; an import it starts is followed to its end as the UI thread's
  // timer would follow it.
  void send(const std::string& type, const std::string& value = "") {
    commands_.handle("quorlin", type, value);
    finish_import();
  }
  void finish_import() {
    for (int i = 0; i < 60000 && commands_.zip_import_running(); ++i) {
      EXPECT_EQ(ui_.timers.count(kTimerZipImport), 1u);
      commands_.zip_import_step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(commands_.zip_import_running());
    EXPECT_EQ(ui_.timers.count(kTimerZipImport), 0u);
  }
  std::map<std::string, std::string> projects() const { return zipfix::Tree(home_.projects()); }
  // What the page was told, without the progress reports an import sends once it has run half a second:
  // whether there are any depends on the machine's speed.
  std::vector<std::string> told() const {
    std::vector<std::string> out;
    for (const auto& s : ui_.scripts)
      if (s.find("_onImportProjectZipProgress(") == std::string::npos) out.push_back(s);
    return out;
  }
  size_t scripts_with(const std::string& fragment) const {
    size_t n = 0;
    for (const auto& s : ui_.scripts) n += s.find(fragment) != std::string::npos;
    return n;
  }

  TempHome home_;
  FakeUi ui_;
  HostLoop loop_{ui_, "1", "1"};
  EditorCommands commands_{ui_, loop_, home_.path("program/")};
};

}  // namespace

TEST_F(ZipCommands, ExportPacksTheOpenProjectWhereTheUserChose) {
  SetCurrentProject("Demo");
  const std::string zip = home_.path("out/Demo.pqui");
  fs::create_directories(home_.path("out"));
  ui_.dialog_answers = {zip};
  send("export_project_zip", "Demo");
  EXPECT_EQ(ui_.dialogs.at(0), "save|Export project|" + home_.root().string() +
                                   "/Demo.pqui|Quorlin project archives|*.pqui|Zip files|*.zip|All files|*");
  EXPECT_EQ(ui_.scripts, (std::vector<std::string>{common::JsCallIfDefined("_onExportProjectZipStart", {}),
                                                   common::JsCallIfDefined("_onExportProjectZipDone", {zip})}));
  EXPECT_EQ(zipfix::Entries(zip), (std::vector<std::string>{"f Demo.qui", "f Demo/Demo.qui", "f Demo/images/pic.png"}));
}

TEST_F(ZipCommands, ExportRefusalsComeBeforeStartAndWriteNothing) {
  const auto before = zipfix::Tree(home_.root());
  const struct {
    const char* what;
    std::string current, page_project, answer;
    size_t dialogs;
  } cases[] = {
      {"no open project", "", "", home_.path("a.pqui"), 0},
      {"the page saved another project", "Demo", "Other", home_.path("a.pqui"), 0},
      {"a project without a document", "Ghost", "Ghost", home_.path("a.pqui"), 0},
      {"the zip inside the projects folder", "Demo", "Demo", home_.projects() + "Demo/images/x.pqui", 1},
      {"the zip is the projects folder's neighbour through a link", "Demo", "Demo", home_.path("link/x.pqui"), 1},
      {"a relative path", "Demo", "Demo", "x.pqui", 1},
  };
  fs::create_directory_symlink(home_.projects(), home_.path("link"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.scripts.clear();
    ui_.dialogs.clear();
    HostState().set_current_project(c.current);
    ui_.dialog_answers = {c.answer};
    send("export_project_zip", c.page_project);
    EXPECT_EQ(ui_.dialogs.size(), c.dialogs);
    EXPECT_EQ(ui_.scripts.size(), 1u);
    EXPECT_EQ(scripts_with("showToast("), 1u);
    EXPECT_EQ(scripts_with("_onExportProjectZip"), 0u);
  }
  fs::remove(home_.path("link"));
  EXPECT_EQ(zipfix::Tree(home_.root()), before);

  ui_.scripts.clear();
  SetCurrentProject("Demo");
  send("export_project_zip", "Demo");  // the dialog cancelled
  EXPECT_TRUE(ui_.scripts.empty());
}

TEST_F(ZipCommands, ImportAsksBeforeReplacingAndNoChangesNothing) {
  SetCurrentProject("Other");
  const std::string zip = home_.path("Demo.pqui");
  zipfix::Write(zip, {{"Demo.qui", 'f', R"({"version":2,"new":1})"}, {"Demo/images/new.png", 'f', "new"}});
  rt_file_write_atomic(ProjectStagingPath(), "{\"staged\":\"Other\"}");
  const auto before = zipfix::Tree(home_.root());
  ui_.answer_yes = false;
  ui_.dialog_answers = {zip};
  send("import_project_zip");
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_NE(ui_.questions[0].find("\"Demo\" already exists"), std::string::npos);
  EXPECT_TRUE(ui_.scripts.empty());
  EXPECT_EQ(zipfix::Tree(home_.root()), before);
  EXPECT_EQ(TempHome::read(ProjectStagingPath()), "{\"staged\":\"Other\"}");
  EXPECT_EQ(GetCurrentProject(), "Other");

  ui_.answer_yes = true;
  ui_.dialog_answers = {zip};
  send("import_project_zip");
  EXPECT_EQ(told(), (std::vector<std::string>{common::JsCallIfDefined("_onImportProjectZipStart", {}),
                                              common::JsCallIfDefined("_onImportProjectZipDone", {"Demo", "0"})}));
  EXPECT_EQ(TempHome::read(ProjectStagingPath()), R"({"version":2,"new":1})");
  EXPECT_EQ(TempHome::read(home_.projects() + "Demo.qui"), R"({"version":2,"new":1})");
  EXPECT_EQ(TempHome::read(home_.projects() + "Demo/images/new.png"), "new");
  EXPECT_FALSE(fs::exists(home_.projects() + "Demo/images/pic.png"));
  EXPECT_EQ(GetCurrentProject(), "Demo");
  EXPECT_EQ(commands_.current_document(), home_.projects() + "Demo.qui");
}

// A zip whose project is named like a code folder ("Keep.fnjs", the code folder of "Keep") is refused
// before any question, with the page's message, and writes nothing.
TEST_F(ZipCommands, AProjectNamedLikeACodeFolderIsRefusedAndWritesNothing) {
  const auto before = zipfix::Tree(home_.root());
  for (const char* name : {"Demo.fnjs", ".fnjs"}) {
    SCOPED_TRACE(name);
    ui_.scripts.clear();
    const std::string zip = home_.path("gift.pqui");
    zipfix::Write(zip, {{std::string(name) + ".qui", 'f', kDocument}, {std::string(name) + "/images/p.png", 'f', "p"}});
    ui_.dialog_answers = {zip};
    send("import_project_zip");
    fs::remove(zip);
    EXPECT_TRUE(ui_.questions.empty());
    EXPECT_EQ(ui_.scripts, std::vector<std::string>{CodeFolderNameToastScript(name)});
    EXPECT_EQ(zipfix::Tree(home_.root()), before);
  }
}

TEST_F(ZipCommands, ANewProjectIsImportedWithoutAQuestionAndListedByLoad) {
  const std::string zip = home_.path("Fresh.zip");
  zipfix::Write(zip, {{"Fresh/Fresh.qui", 'f', kDocument}});
  ui_.dialog_answers = {zip};
  send("import_project_zip");
  EXPECT_TRUE(ui_.questions.empty());
  EXPECT_TRUE(ui_.ran(common::JsCallIfDefined("_onImportProjectZipDone", {"Fresh", "0"})));
  // Its standard folders are there although a zip never packs empty ones.
  for (const char* sub : {"images", "Videos", "Libraries"})
    EXPECT_TRUE(fs::is_directory(home_.projects() + "Fresh/" + sub)) << sub;
  ui_.scripts.clear();
  send("load");
  EXPECT_EQ(ui_.scripts.at(0).find("Fresh") != std::string::npos, true);
}

// After Start, a zip that fails half-way (a damaged entry, a damaged document) leaves the old project
// and everything else as it was, leaves no work folder behind, and gives the page no staged document
// to load: the one of an earlier open is gone.
TEST_F(ZipCommands, AnImportThatFailsAfterStartChangesNothingAndStagesNothing) {
  SetCurrentProject("Other");
  const std::string damaged = home_.path("damaged.zip");
  zipfix::Write(damaged, {{"Demo.qui", 'f', kDocument}, {"Demo/a.bin", 'f', zipfix::Noise(20000)}});
  {
    // Flip bytes inside the stored data of the second entry: its checksum no longer matches.
    std::string bytes = TempHome::read(damaged);
    const size_t at = bytes.find("Demo/a.bin");
    ASSERT_NE(at, std::string::npos);
    for (size_t i = at + 5000; i < at + 5100; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    home_.write("damaged.zip", bytes);
  }
  const std::string bad_document = home_.path("bad-document.zip");
  zipfix::Write(bad_document, {{"Demo.qui", 'f', "{\"version\":2,"}, {"Demo/a.txt", 'f', "a"}});
  for (const std::string& zip : {damaged, bad_document}) {
    SCOPED_TRACE(zip);
    rt_file_write_atomic(ProjectStagingPath(), "{\"staged\":\"Other\"}");
    const auto before = projects();
    ui_.scripts.clear();
    ui_.dialog_answers = {zip};
    send("import_project_zip");
    const auto scripts = told();
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0], common::JsCallIfDefined("_onImportProjectZipStart", {}));
    EXPECT_NE(scripts[1].find("_onImportProjectZipError("), std::string::npos);
    EXPECT_EQ(projects(), before);
    EXPECT_EQ(rt_fs_file_size(ProjectStagingPath()), -1);
    EXPECT_EQ(GetCurrentProject(), "Other");
  }
}

TEST_F(ZipCommands, ZipsWithoutAUsableProjectAreRefusedBeforeAnyQuestion) {
  rt_file_write_atomic(ProjectStagingPath(), "{\"staged\":\"Other\"}");
  const auto before = zipfix::Tree(home_.root());
  const std::vector<zipfix::Item> zips[] = {
      {{"X/Demo.qui", 'f', kDocument}, {"X/a.png", 'f', "a"}},  // Demo's document lies in another folder
      {{"...qui", 'f', kDocument}},
      {{"x/.qui", 'f', kDocument}},
      {{"a.txt", 'f', "a"}},
  };
  for (const auto& items : zips) {
    SCOPED_TRACE(items[0].name);
    const std::string zip = home_.path("in.zip");
    zipfix::Write(zip, items);
    ui_.scripts.clear();
    ui_.dialog_answers = {zip};
    send("import_project_zip");
    EXPECT_TRUE(ui_.questions.empty());
    EXPECT_EQ(ui_.scripts.size(), 1u);
    EXPECT_EQ(scripts_with("showToast("), 1u);
    fs::remove(zip);
    EXPECT_EQ(zipfix::Tree(home_.root()), before);
  }
  ui_.scripts.clear();
  ui_.dialog_answers = {home_.write("not.zip", "plain text")};
  send("import_project_zip");
  EXPECT_EQ(scripts_with("showToast("), 1u);
  ui_.scripts.clear();
  send("import_project_zip");  // cancelled
  EXPECT_TRUE(ui_.scripts.empty());
  EXPECT_EQ(TempHome::read(ProjectStagingPath()), "{\"staged\":\"Other\"}");
}

// After "Yes", a document the page would not open replaces nothing; the page is given the key of its
// own message. Skipped entries are counted in Done.
TEST_F(ZipCommands, ARefusedDocumentReplacesNothingAndSkippedEntriesAreCounted) {
  const std::string zip = home_.path("Demo.pqui");
  zipfix::Write(zip, {{"Demo.qui", 'f', R"({"version":999})"}, {"Demo/images/new.png", 'f', "new"}});
  const auto before = projects();
  ui_.dialog_answers = {zip};
  send("import_project_zip");
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.scripts.back(),
            common::JsCallIfDefined("_onImportProjectZipError",
                                    {"the project document in the zip cannot be opened (project.errorVersion)",
                                     "project.errorVersion", ""}));
  EXPECT_EQ(projects(), before);

  ui_.scripts.clear();
  zipfix::Write(zip,
                {{"Demo.qui", 'f', kDocument}, {"../x", 'f', "x"}, {"Demo/l", 'l', "/etc/passwd"}, {"/abs", 'f', "x"}});
  ui_.dialog_answers = {zip};
  send("import_project_zip");
  EXPECT_EQ(ui_.scripts.back(), common::JsCallIfDefined("_onImportProjectZipDone", {"Demo", "3"}));
  // Both document places, in this (not default) layout too.
  EXPECT_EQ(TempHome::read(home_.projects() + "Demo.qui"), kDocument);
  EXPECT_EQ(TempHome::read(home_.projects() + "Demo/Demo.qui"), kDocument);
}

// A zip whose directory declares too much is refused at once, before the question and before Start.
TEST_F(ZipCommands, AZipBeyondTheLimitsIsRefusedBeforeTheQuestion) {
  const std::string zip = home_.path("many.zip");
  const std::string command =
      "python3 -c 'import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], \"w\")\n"
      "z.writestr(\"Demo.qui\", \"{}\")\nfor i in range(100000): z.writestr(\"Demo/%d\" % i, \"\")\n"
      "z.close()' '" +
      zip + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto before = zipfix::Tree(home_.root());
  ui_.dialog_answers = {zip};
  const auto start = std::chrono::steady_clock::now();
  send("import_project_zip");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(ui_.questions.empty());
  ASSERT_EQ(ui_.scripts.size(), 1u);
  EXPECT_NE(ui_.scripts[0].find("100001 entries"), std::string::npos) << ui_.scripts[0];
  EXPECT_EQ(zipfix::Tree(home_.root()), before);
  EXPECT_LT(took, std::chrono::seconds(5)) << "refused from the directory, not by unpacking";
}

// The command returns while the zip is scanned, and again while it is unpacked; a second import
// meanwhile is turned away; the outcome arrives on a later tick.
TEST_F(ZipCommands, TheScanAndTheUnpackRunOffTheCallingThread) {
  std::vector<zipfix::Item> items = {{"Big.qui", 'f', kDocument}};
  for (int i = 0; i < 3000; ++i) items.push_back({"Big/f" + std::to_string(i), 'f', zipfix::Noise(64)});
  const std::string zip = home_.path("Big.pqui");
  zipfix::Write(zip, items);
  ui_.dialog_answers = {zip, zip};
  commands_.handle("quorlin", "import_project_zip", "");
  EXPECT_TRUE(commands_.zip_import_running());
  EXPECT_EQ(ui_.timers.at(kTimerZipImport), kZipImportPollMs);
  EXPECT_EQ(ui_.scripts, std::vector<std::string>{}) << "nothing started before the scan is done";
  for (int i = 0; i < 60000 && ui_.scripts.empty(); ++i) {
    commands_.zip_import_step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(commands_.zip_import_running());
  EXPECT_EQ(ui_.timers.at(kTimerZipImport), kZipImportPollMs);
  EXPECT_EQ(ui_.scripts, (std::vector<std::string>{common::JsCallIfDefined("_onImportProjectZipStart", {})}));
  commands_.handle("quorlin", "import_project_zip", "");
  EXPECT_EQ(scripts_with("is being imported"), 1u);
  EXPECT_EQ(ui_.dialogs.size(), 1u) << "no second dialog";
  finish_import();
  EXPECT_EQ(ui_.scripts.back(), common::JsCallIfDefined("_onImportProjectZipDone", {"Big", "0"}));
  EXPECT_EQ(zipfix::Files(zipfix::Tree(home_.projects() + "Big")).size(), 3001u);
}

// Stopping the program during an import removes its work and keeps the old project.
TEST_F(ZipCommands, StoppingDuringAnImportKeepsTheOldProject) {
  std::vector<zipfix::Item> items = {{"Demo.qui", 'f', kDocument}};
  for (int i = 0; i < 20000; ++i) items.push_back({"Demo/f" + std::to_string(i), 'f', "x"});
  const std::string zip = home_.path("Demo.pqui");
  zipfix::Write(zip, items);
  const auto before = projects();
  ui_.dialog_answers = {zip};
  commands_.handle("quorlin", "import_project_zip", "");
  commands_.stop_zip_import();
  EXPECT_FALSE(commands_.zip_import_running());
  const auto after = projects();
  // Either the import had already finished putting the project in place, or nothing changed.
  if (after != before) {
    EXPECT_EQ(zipfix::Files(zipfix::Tree(home_.projects() + "Demo")).size(), 20001u);
  }
  for (const auto& [path, bytes] : after) EXPECT_EQ(path.find(".quorlin-"), std::string::npos) << path;
}

// A project opened while a zip is unpacked is staged for the page at once; the import, once done,
// stages its own document in its place and becomes the current and the last project.
TEST_F(ZipCommands, AProjectOpenedDuringAnImportIsStagedAndTheImportStagesItsOwnAfter) {
  // The other project is opened while the zip unpacks, or once the unpacking has remembered the imported
  // project as the last one but before the editor took it up: either way the imported project, which
  // opens last, is the one remembered.
  for (const bool after_the_worker_wrote : {false, true}) {
    SCOPED_TRACE(after_the_worker_wrote ? "opened after the unpacking remembered its project"
                                        : "opened while it unpacks");
    const std::string name = after_the_worker_wrote ? "Later" : "Big";
    SetCurrentProject("Demo");
    ui_.scripts.clear();
    std::vector<zipfix::Item> items = {{name + ".qui", 'f', kDocument}};
    for (int i = 0; i < 3000; ++i) items.push_back({name + "/f" + std::to_string(i), 'f', zipfix::Noise(64)});
    const std::string zip = home_.path(name + ".pqui");
    zipfix::Write(zip, items);
    ui_.dialog_answers = {zip};
    commands_.handle("quorlin", "import_project_zip", "");
    for (int i = 0; i < 60000 && ui_.scripts.empty(); ++i) {
      commands_.zip_import_step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(commands_.zip_import_running());
    if (after_the_worker_wrote) {
      // The import is not stepped meanwhile: the editor has not taken it up.
      for (int i = 0; i < 60000 && LastProject() != name; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_EQ(LastProject(), name);
    }
    commands_.handle("quorlin", "load_project", "Other");
    EXPECT_EQ(TempHome::read(ProjectStagingPath()), "{}");
    EXPECT_EQ(GetCurrentProject(), "Other");
    finish_import();
    EXPECT_EQ(ui_.scripts.back(), common::JsCallIfDefined("_onImportProjectZipDone", {name, "0"}));
    EXPECT_EQ(TempHome::read(ProjectStagingPath()), kDocument);
    EXPECT_EQ(rt_fs_file_size(ProjectStagingPath() + ".import"), -1);
    EXPECT_EQ(GetCurrentProject(), name);
    EXPECT_EQ(LastProject(), name);
  }
}
