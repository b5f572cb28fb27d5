/*
 * Drives EditorCommands with the command types and values a page sends, then checks the scripts
 * run in the page, the dialogs shown, the files on disk and the shared project state. The fixture
 * queues dialog answers in the fake UI before a command is sent, and the fake records what the
 * command did with them. Project commands run once with the default projects folder and once with
 * another, because the two differ in where a document lies and in what counts as a project.
 * Refusals are checked by comparing the state before and after.
 */
#include "host/commands/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/commands/compiler_locator.h"
#include "host/tests/fake_ui.h"
#include "host/core/paths.h"
#include "host/commands/project_files.h"
#include "common/script.h"
#include "host/core/shared_state.h"
#include "host/tests/temp_home.h"
#include "runtime/fs.h"

namespace fs = std::filesystem;

namespace {

// The editor commands over a recording UI with scripted dialogs, in a home of their own; the program
// folder holds one template font file.
class Commands : public testing::Test {
protected:
  // A project made by the "new" command must end up with this file as
  // Fonts/phosphor/regular/style.css, which shows that the template folder was copied.
  Commands() { home_.write("program/Fonts/phosphor/regular/style.css", "css"); }

  // Uses the id the commands answer to; a test of another id has to call handle itself.
  void send(const std::string& type, const std::string& value = "") { commands_.handle("quorlin", type, value); }

  void use_default_layout() {
    fs::create_directories(DefaultProjectsFolder());
    HostState().set_projects_folder(DefaultProjectsFolder());
    ASSERT_TRUE(IsDefaultProjectsFolder());
  }

  // A project as the page leaves it in the layout in force: document, folder, one picture.
  void make_project(const std::string& name, const std::string& document = R"({"version":2})") {
    // Both paths are worked out at the time of the call, so a test that changes the projects
    // folder has to do so before making its projects there.
    write(ProjectDocumentPath(name), document);
    write(ProjectFolderPath(name) + "images/pic.png", "png");
  }

  static void write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Every path below the test's home with the bytes of its files: what a refused command must leave.
  std::map<std::string, std::string> tree() const {
    std::map<std::string, std::string> out;
    // The iterator does not descend into linked folders, so a link appears as one entry and what
    // it leads to is not read through it. Folders get a marker so that an empty one added or
    // removed also makes two snapshots differ.
    for (const auto& entry : fs::recursive_directory_iterator(home_.root()))
      out[entry.path().string()] = entry.is_regular_file() ? TempHome::read(entry.path().string()) : "<folder>";
    return out;
  }

  size_t toast_count() const {
    size_t n = 0;
    // Adds one for each script that contains the call, so a script with two calls would still
    // count once.
    for (const auto& s : ui_.scripts) n += s.find("showToast(") != std::string::npos;
    return n;
  }

  // Members are built in this order and destroyed in reverse: commands_ takes ui_, loop_ and a
  // path from home_, so it has to come last.
  TempHome home_;
  FakeUi ui_;
  HostLoop loop_{ui_, "1", "1"};
  EditorCommands commands_{ui_, loop_, home_.path("program/")};
};

enum class Layout { kDefault, kOther };

// Each TEST_P on this fixture runs twice. The layout is set in the constructor, before the test
// body asks for any path; kOther keeps the projects folder that the temporary home starts with.
class BothLayouts : public Commands, public testing::WithParamInterface<Layout> {
protected:
  BothLayouts() {
    if (GetParam() == Layout::kDefault) use_default_layout();
  }
};

// The lambda gives the test names a readable ending, such as "/Default" in place of "/0".
INSTANTIATE_TEST_SUITE_P(Layouts, BothLayouts, testing::Values(Layout::kDefault, Layout::kOther),
                         [](const auto& info) { return info.param == Layout::kDefault ? "Default" : "Other"; });

}  // namespace

// "DELETE" is in the list because command types are matched by exact case: with a project named
// Kept present, a looser match would remove it and change the tree.
TEST_F(Commands, OtherIdsUnknownTypesAndExportReportsChangeNothing) {
  make_project("Kept");
  const auto before = tree();
  commands_.handle("other", "delete", "Kept");
  commands_.handle("other", "load", "");
  for (const char* type : {"no_such_command", "export_pb", "export_html", "DELETE"}) send(type, "Kept");
  EXPECT_TRUE(ui_.scripts.empty());
  EXPECT_TRUE(ui_.dialogs.empty());
  EXPECT_EQ(tree(), before);
}

TEST_F(Commands, CommandsNotBuiltYetAnswerThePageAtOnceThroughWhatItWaitsOn) {
  const struct {
    const char* type;
    const char* value;
    std::string answer;  // besides the notice
  } cases[] = {
      {"open_external_editor", R"({"subPath":"Demo.fnjs/n1.js","nodeId":"node 'one'"})",
       common::JsCallIfDefined("window._fnjsExternalError", {"node 'one'"})},
      {"preview", R"({"minW":0,"minH":0,"maxW":0,"maxH":0,"w":800,"h":600})",
       common::JsCallIfDefined("window._pbPreviewClosed", {})},
  };
  for (const auto& c : cases) {
    // Without clearing, the notice from the previous case would satisfy the check for this one.
    ui_.scripts.clear();
    send(c.type, c.value);
    EXPECT_TRUE(ui_.ran(c.answer)) << c.type;
    EXPECT_TRUE(ui_.ran("not available yet")) << c.type;
  }
  EXPECT_TRUE(ui_.dialogs.empty());
}

TEST_F(Commands, DetectPbReportsTheCompilerTheLocatorFinds) {
  send("detect_pb");
  const std::string refresh = common::JsCallIfDefined("_enableProjectButtons", {});
  EXPECT_EQ(ui_.scripts.back(), "window._pbInstalled = 0; window._pbHome = \"\"; " + refresh);

  // The apostrophe checks that the folder reaches the page as a properly quoted script string.
  const std::string compiler_home = home_.path("it's pb") + "/";
  // An ordinary file without execute permission is enough here; the locator's answer does not
  // depend on running it.
  write(compiler_home + kCompilerProgram, "#!/bin/sh\n");
  setenv("QUORLIN_COMPILER_HOME", compiler_home.c_str(), 1);
  send("detect_pb");
  // Removed before the checks, so that the variable cannot affect later tests in the same process.
  unsetenv("QUORLIN_COMPILER_HOME");
  EXPECT_EQ(ui_.scripts.back(),
            "window._pbInstalled = 1; window._pbHome = " + common::JsString(compiler_home) + "; " + refresh);
}

TEST_F(Commands, ChangeProjectsFolderUsesAFolderChooserAndAnswersEvenWhenUnchanged) {
  const std::string chosen = home_.path("O'Brien \"projects\"") + "/";
  // One answer per command: an empty one stands for a cancelled dialog, the next changes the
  // folder, and the last picks the same folder again, which must still produce the same script.
  ui_.dialog_answers = {"", chosen, chosen};
  send("change_projects_folder");  // cancelled: no answer
  EXPECT_TRUE(ui_.scripts.empty());
  EXPECT_EQ(ui_.dialogs.at(0), "folder|Projects folder|" + home_.projects() + "|");

  send("change_projects_folder");
  EXPECT_EQ(ProjectsFolder(), chosen);
  // Looks only for the part of the path without double quotes, so the check does not depend on how
  // the settings file writes those.
  EXPECT_NE(rt_file_read_first_line(HostSettingsPath()).find("O'Brien"), std::string::npos);
  EXPECT_EQ(ui_.scripts, std::vector<std::string>{common::JsCallIfDefined("_onProjectsFolderChanged", {chosen})});
  send("change_projects_folder");
  EXPECT_EQ(ui_.scripts.size(), 2u);
  EXPECT_EQ(ui_.scripts[1], ui_.scripts[0]);
}

TEST_F(Commands, OpenProjectsFolderShowsTheOpenProjectsFolderElseTheProjectsFolder) {
  send("open_projects_folder");
  make_project("It's 50%");
  SetCurrentProject("It's 50%");
  send("open_projects_folder");
  SetCurrentProject("Gone");  // no folder: the projects folder again
  send("open_projects_folder");
  const std::string projects = "file://" + home_.projects();
  // The project name is percent-encoded in the address: the apostrophe becomes %27, the space %20
  // and the percent sign itself %25, so "It's 50%" turns into "It%27s%2050%25".
  EXPECT_EQ(ui_.desktop_opened, (std::vector<std::string>{projects, projects + "It%27s%2050%25/", projects}));
  EXPECT_TRUE(ui_.scripts.empty());
}

// Just one ".qui" is taken off, in either case, so "it's.qui.qui" keeps its first one and "my.v2"
// stays whole. A path that is only an extension or ends in a slash gives an empty name.
TEST(ProjectNames, AChosenPathNamesTheProjectWithoutItsDocumentExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/Demo.qui", "Demo"},       {"/a/Demo.QUI", "Demo"}, {"Demo", "Demo"}, {"/a/my.v2", "my.v2"},
      {"/a/it's.qui.qui", "it's.qui"}, {"/a/.qui", ""},         {"/a/b/", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(ProjectNameFromPath(path), name) << path;
}

// Follows the three commands in the order the page uses them: the request picks a place, check_new
// asks whether the name is taken, and new creates the folder. In the default layout the target
// equals the current folder, so only the other layout shows the move being stored.
TEST_P(BothLayouts, NewProjectRequestMovesTheProjectsFolderAndNewMakesTheProjectThere) {
  const std::string target = GetParam() == Layout::kDefault ? DefaultProjectsFolder() : home_.path("elsewhere") + "/";
  const std::string before = ProjectsFolder();
  ui_.dialog_answers = {target + "It's new.qui"};
  send("new_project_request");
  EXPECT_EQ(ui_.dialogs.at(0), "save|New project|" + before + "|Quorlin projects|*.qui|All files|*");
  EXPECT_EQ(ProjectsFolder(), target);
  if (target != before) {
    EXPECT_NE(rt_file_read_first_line(HostSettingsPath()).find(target), std::string::npos);
  }
  // The page gets the full path without the extension and sends it back in the next two commands,
  // whose answers carry the bare name "It's new".
  const std::string name = target + "It's new";
  EXPECT_TRUE(ui_.ran(", 0);"));  // the lasting notice the page dismisses
  EXPECT_EQ(ui_.scripts.back(), "if (typeof window._newProjectName === 'function') window._newProjectName({name: " +
                                    common::JsString(name) + ", cancelled: false});");

  ui_.scripts.clear();
  send("check_new", name);
  EXPECT_TRUE(ui_.ran("window._checkNewResult(" + common::JsString("It's new") + ", 0)"));

  send("new", name);
  const fs::path folder = fs::path(target) / "It's new";
  for (const char* sub : {"images", "Videos", "Libraries"}) EXPECT_TRUE(fs::is_directory(folder / sub)) << sub;
  EXPECT_EQ(TempHome::read((folder / "Fonts/phosphor/regular/style.css").string()), "css");
  EXPECT_EQ(GetCurrentProject(), "It's new");
  EXPECT_EQ(LastProject(), "It's new");
  // Only the folder exists at this point. No document has been saved, so there is none to report
  // as current.
  EXPECT_EQ(commands_.current_document(), "");
  EXPECT_FALSE(ui_.ran("showToast("));
  // The page waits for this answer, not for a time.
  EXPECT_EQ(ui_.scripts.back(), "if (typeof window._projectFolderReady === 'function') window._projectFolderReady(" +
                                    common::JsString("It's new") + ", 1);");
}

TEST_P(BothLayouts, NewProjectRequestCancelledOrWithoutAUsableNameChangesNothing) {
  const std::string before = ProjectsFolder();
  // A name that is not UTF-8 text would reach the page altered: the page would save another project.
  ui_.dialog_answers = {"", home_.path("elsewhere/.qui"), "relative/Name.qui", ProjectsFolder() + "Caf\xE9.qui"};
  for (int i = 0; i < 4; ++i) send("new_project_request");
  const std::string cancelled =
      "if (typeof window._newProjectName === 'function') window._newProjectName({name: \"\", cancelled: true});";
  EXPECT_EQ(ui_.scripts.front(), cancelled);
  EXPECT_EQ(ui_.scripts.back(), cancelled);
  // Four requests but three notices: the cancelled dialog is silent, while the empty name, the
  // relative path and the name with the byte E9 each get one.
  EXPECT_EQ(toast_count(), 3u);
  EXPECT_TRUE(ui_.ran("toast.fileNameNotUtf8"));
  EXPECT_EQ(ProjectsFolder(), before);

  ui_.scripts.clear();
  // Each refused name must still be answered with 0, since the page waits for _projectFolderReady
  // and a notice alone would leave it waiting.
  for (const char* chosen : {"", "/x/..", "/x/.qui", "a\\b"}) send("new", chosen);
  EXPECT_EQ(toast_count(), 4u);
  EXPECT_EQ(std::count_if(ui_.scripts.begin(), ui_.scripts.end(),
                          [](const std::string& s) { return s.ends_with(", 0)") && s.find("_projectFolderReady(") != std::string::npos; }),
            4);
  EXPECT_TRUE(fs::is_empty(before));
  EXPECT_EQ(GetCurrentProject(), "");
}

// In the default layout an existing folder is enough to take a name. EmptyDocument counts there
// because writing its document also created its folder; in the other layout a document of zero
// bytes does not count.
TEST_P(BothLayouts, CheckNewLooksForTheFolderOrForADocumentWithBytes) {
  const bool by_folder = GetParam() == Layout::kDefault;
  fs::create_directories(ProjectFolderPath("FolderOnly"));
  write(ProjectDocumentPath("EmptyDocument"), "");
  make_project("Whole");
  const std::pair<const char*, bool> cases[] = {
      {"Nothing", false}, {"FolderOnly", by_folder}, {"EmptyDocument", by_folder},
      {"Whole", true},    {"Whole.qui", true},       {"..", false},
      {"", false},
  };
  for (const auto& [name, exists] : cases) {
    send("check_new", ProjectsFolder() + name);
    // The answer carries the name reduced the same way as a chosen path, so a query for
    // "Whole.qui" is answered for "Whole".
    const std::string shown = ProjectNameFromPath(name);
    EXPECT_EQ(ui_.scripts.back(), "if (typeof window._checkNewResult === 'function') window._checkNewResult(" +
                                      common::JsString(shown) + ", " + (exists ? "1" : "0") + ");")
        << name;
  }
}

TEST_P(BothLayouts, LoadListsTheProjectsOfTheLayoutInNameOrder) {
  send("load");
  EXPECT_EQ(ui_.scripts.back(), "if (typeof _showProjectPicker === 'function') _showProjectPicker([]);");

  // Made before Alpha, so a list in order of creation would fail the comparison.
  make_project("O'Brien \"x\"");
  make_project("Alpha");
  fs::create_directories(ProjectsFolder() + "Alpha.fnjs");  // external code files, no project
  fs::create_directories(ProjectsFolder() + "NoDocument");
  write(ProjectsFolder() + "Empty.qui", "");
  write(ProjectsFolder() + "notes.txt", "x");
  // A backslash is an ordinary character in a Linux file name, so this folder can exist, yet such
  // a name is not accepted for a project and must stay out of the list.
  fs::create_directories(ProjectsFolder() + "back\\slash");
  fs::create_directories(home_.path("outside"));
  fs::create_directory_symlink(home_.path("outside"), ProjectsFolder() + "LinkOut");
  send("load");
  // The default layout lists folders as plain strings, including one without a document. The other
  // lists documents that have bytes, as objects with a name and an empty thumb, so NoDocument and
  // Empty.qui are both absent.
  const std::string expected = GetParam() == Layout::kDefault
                                   ? "[" + common::JsString("Alpha") + ", " + common::JsString("NoDocument") + ", " +
                                         common::JsString("O'Brien \"x\"") + "]"
                                   : "[{name: " + common::JsString("Alpha") +
                                         ", thumb: \"\"}, {name: " + common::JsString("O'Brien \"x\"") +
                                         ", thumb: \"\"}]";
  EXPECT_EQ(ui_.scripts.back(), "if (typeof _showProjectPicker === 'function') _showProjectPicker(" + expected + ");");
}

TEST_P(BothLayouts, LoadProjectStagesTheDocumentAndOnlyThenSwitchesTheProject) {
  const std::string document = "{\"version\":2,\"name\":\"it's \\\"here\\\"\"}\n";
  make_project("It's", document);
  send("load_project", "It's");
  EXPECT_EQ(TempHome::read(ProjectStagingPath()), document);
  EXPECT_EQ(ui_.scripts, std::vector<std::string>{common::JsCallIfDefined("_loadProjectFromTemp", {"It's"})});
  EXPECT_EQ(GetCurrentProject(), "It's");
  EXPECT_EQ(LastProject(), "It's");
  EXPECT_EQ(commands_.current_document(), ProjectDocumentPath("It's"));

  write(ProjectDocumentPath("Blank"), "");
  // The last two names resolve to a project that exists, but they are paths and not plain names,
  // so they are refused like the missing ones.
  for (const char* name : {"Missing", "Blank", "", "..", "../projects/It's", "It's/../It's"}) {
    ui_.scripts.clear();
    send("load_project", name);
    EXPECT_EQ(ui_.scripts.size(), 1u) << name;
    EXPECT_TRUE(ui_.ran("showToast(")) << name;
    EXPECT_FALSE(ui_.ran("_loadProjectFromTemp")) << name;
  }
  // Six failed loads later, the staged document and the current project are still those of the one
  // that succeeded; a switch made before staging would show here.
  EXPECT_EQ(GetCurrentProject(), "It's");
  EXPECT_EQ(LastProject(), "It's");
  EXPECT_EQ(TempHome::read(ProjectStagingPath()), document);
}

// A project made before keeps pictures in "Images/" beside "images/" (exports copied the editor's own
// pictures under that spelling). Opened, it keeps them in "images/": each picture once; a different
// picture of the same name stays where the design that names it finds it; nothing outside the project touched.
TEST_P(BothLayouts, LoadProjectKeepsThePicturesInOneFolder) {
  make_project("Two");
  const std::string folder = ProjectFolderPath("Two");
  // Sets up the two outcomes: same.png has equal bytes in both folders, so the second copy goes
  // away, while clash.png differs, so both files stay where they are. The spellings are separate
  // folders only on a case-sensitive file system.
  write(folder + "images/same.png", "SAME");
  write(folder + "images/clash.png", "PICKED");
  write(folder + "Images/placeholder.png", "PLACEHOLDER");
  write(folder + "Images/same.png", "SAME");
  write(folder + "Images/clash.png", "COPIED");
  write(folder + "Images/sub/deep.png", "DEEP");
  write(folder + "IMAGES/shout.png", "SHOUT");
  write(home_.path("outside/Images/keep.png"), "KEEP");
  fs::create_directory_symlink(home_.path("outside/Images"), folder + "iMages");
  send("load_project", "Two");
  EXPECT_TRUE(ui_.ran("_loadProjectFromTemp"));

  std::map<std::string, std::string> pictures;
  for (const auto& entry : fs::recursive_directory_iterator(folder + "images"))
    if (entry.is_regular_file())
      pictures[fs::relative(entry.path(), folder + "images").string()] = TempHome::read(entry.path().string());
  const std::map<std::string, std::string> expected = {{"pic.png", "png"},       {"same.png", "SAME"},
                                                       {"clash.png", "PICKED"},  {"placeholder.png", "PLACEHOLDER"},
                                                       {"sub/deep.png", "DEEP"}, {"shout.png", "SHOUT"}};
  EXPECT_EQ(pictures, expected);
  EXPECT_EQ(TempHome::read(folder + "Images/clash.png"), "COPIED");
  // The lookup must prefer the exact spelling; falling back to "images/" first would return the
  // PICKED file for a design that names the COPIED one.
  EXPECT_EQ(FindProjectFile(folder, folder, "Images/clash.png"), folder + "Images/clash.png");
  EXPECT_FALSE(fs::exists(folder + "Images/same.png"));
  // This folder was emptied and is removed, whereas "Images/" remains because clash.png is still
  // in it.
  EXPECT_FALSE(fs::exists(folder + "IMAGES"));
  // A link is no folder of the project's: left as it is, and what it leads to untouched.
  EXPECT_TRUE(fs::is_symlink(folder + "iMages"));
  EXPECT_EQ(TempHome::read(home_.path("outside/Images/keep.png")), "KEEP");

  // A project whose pictures all lie in "Images/" gets them in "images/".
  write(ProjectDocumentPath("Old"), R"({"version":2})");
  write(ProjectFolderPath("Old") + "Images/logo.png", "LOGO");
  send("load_project", "Old");
  EXPECT_EQ(TempHome::read(ProjectFolderPath("Old") + "images/logo.png"), "LOGO");
  EXPECT_FALSE(fs::exists(ProjectFolderPath("Old") + "Images"));
}

TEST_P(BothLayouts, DeleteRefusesEveryNameThatIsNoDirectChildOfTheProjectsFolder) {
  // Several of the names below resolve to this project or to the projects folder itself, so a
  // check that normalised paths first would have something real to delete.
  make_project("A");
  fs::create_directories(ProjectsFolder() + "A/b");
  write(ProjectsFolder() + "../beside.txt", "keep");
  const auto before = tree();
  // The explicit lengths keep the zero bytes. Built from a plain literal, "A\0x" would end at the
  // zero and become "A", a valid name.
  const std::string names[] = {
      "",    ".", "..", "/", "A/..", "A/b", "../projects", "A\\..", std::string("A\0x", 3), std::string("\0", 1),
      "./A", "A/"};
  for (const std::string& name : names) {
    ui_.scripts.clear();
    send("delete", name);
    EXPECT_TRUE(ui_.ran("nothing was deleted")) << name;
  }
  EXPECT_EQ(tree(), before);
}

TEST_P(BothLayouts, DeleteRemovesTheDocumentTheFolderAndTheCodeFilesOnly) {
  make_project("Doomed");
  make_project("Kept");
  write(ProjectsFolder() + "Doomed.fnjs/node1.js", "code");
  write(home_.path("outside/precious.txt"), "keep");
  // Deleting "Linked" must remove the link itself and not follow it, or precious.txt in the folder
  // outside would be lost.
  fs::create_directory_symlink(home_.path("outside"), ProjectsFolder() + "Linked");
  SetCurrentProject("Doomed");
  const auto kept = TempHome::read(ProjectDocumentPath("Kept"));

  send("delete", "Doomed");
  send("delete", "Linked");
  send("delete", "Absent");
  EXPECT_TRUE(ui_.scripts.empty());
  // symlink_status looks at the link and not at its target, so a link left behind would be noticed
  // even if its target were gone.
  for (const char* gone : {"Doomed", "Doomed.qui", "Doomed.fnjs", "Linked"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(ProjectsFolder() + gone))) << gone;
  EXPECT_EQ(TempHome::read(ProjectDocumentPath("Kept")), kept);
  EXPECT_EQ(TempHome::read(home_.path("outside/precious.txt")), "keep");
  EXPECT_EQ(GetCurrentProject(), "");
}

TEST_P(BothLayouts, SaveAsCopiesTheProjectUnderANameWithAnApostropheAndTellsThePageIntact) {
  make_project("Old", "{\"old\":1}");
  send("load_project", "Old");
  ui_.scripts.clear();
  ui_.dialog_answers = {"", ProjectsFolder() + "Bob's app.qui"};
  send("save_as", "Old");  // cancelled: nothing
  EXPECT_TRUE(ui_.scripts.empty());
  EXPECT_EQ(ui_.dialogs.at(0), "save|Save project as|" + ProjectsFolder() + "Old|Quorlin projects|*.qui|All files|*");

  send("save_as", "Old");
  EXPECT_EQ(ui_.scripts, std::vector<std::string>{common::JsCallIfDefined("_onSaveAsComplete", {"Bob's app"})});
  EXPECT_EQ(TempHome::read(ProjectDocumentPath("Bob's app")), "{\"old\":1}");
  EXPECT_EQ(TempHome::read(ProjectFolderPath("Bob's app") + "images/pic.png"), "png");
  // The folder is copied whole, so this makes sure that no document under the old name stays in
  // the new project.
  EXPECT_FALSE(fs::exists(ProjectFolderPath("Bob's app") + "Old.qui"));
  EXPECT_EQ(TempHome::read(ProjectDocumentPath("Old")), "{\"old\":1}");  // the original stays
  EXPECT_EQ(GetCurrentProject(), "Bob's app");
  EXPECT_EQ(LastProject(), "Bob's app");
  EXPECT_EQ(commands_.current_document(), ProjectDocumentPath("Bob's app"));
}

TEST_P(BothLayouts, SaveAsUnderTheSameNameInAnotherFolderKeepsTheDocumentName) {
  make_project("Same", "{\"same\":1}");
  const std::string other = home_.path("other") + "/";
  // The answer has no extension, yet the document must be written as Same.qui. The projects folder
  // follows the chosen path, and from there on the layout is the one for a folder other than the
  // default.
  ui_.dialog_answers = {other + "Same"};
  send("save_as", "Same");
  EXPECT_EQ(ProjectsFolder(), other);
  EXPECT_EQ(TempHome::read(other + "Same.qui"), "{\"same\":1}");
  EXPECT_EQ(TempHome::read(other + "Same/images/pic.png"), "png");
  EXPECT_EQ(ui_.scripts, std::vector<std::string>{common::JsCallIfDefined("_onSaveAsComplete", {"Same"})});
}

TEST_P(BothLayouts, SaveAsIntoTheProjectsOwnFolderIsRefusedBeforeAnythingChanges) {
  make_project("Old");
  SetCurrentProject("Old");
  const std::string projects = ProjectsFolder();
  const auto before = tree();
  // The first two targets lie inside the folder being copied, where the copy would become part of
  // its own source. The third loses its ".qui" and leaves the name ".", which is not usable.
  ui_.dialog_answers = {ProjectFolderPath("Old") + "Inner.qui", ProjectFolderPath("Old") + "images/Deeper",
                        projects + "..qui"};
  for (int i = 0; i < 3; ++i) send("save_as", "Old");
  send("save_as", "");  // no project open: no dialog
  send("save_as", "../x");
  EXPECT_EQ(ui_.dialogs.size(), 3u);
  // Three notices come from the chosen paths and two from the project names "" and "../x", which
  // are refused before a dialog opens; hence five notices but three dialogs.
  EXPECT_EQ(toast_count(), 5u);
  EXPECT_FALSE(ui_.ran("_onSaveAsComplete"));
  EXPECT_EQ(tree(), before);
  EXPECT_EQ(ProjectsFolder(), projects);
  EXPECT_EQ(GetCurrentProject(), "Old");
}

TEST_P(BothLayouts, SaveAsOverAnotherProjectAsksFirst) {
  make_project("Old", "{\"old\":1}");
  make_project("Other", "{\"other\":1}");
  ui_.answer_yes = false;
  ui_.dialog_answers = {ProjectsFolder() + "Other"};
  send("save_as", "Old");
  EXPECT_EQ(ui_.questions.size(), 1u);
  // Answering no is a choice and not an error, so the page hears nothing, not even a notice.
  EXPECT_TRUE(ui_.scripts.empty());
  EXPECT_EQ(TempHome::read(ProjectDocumentPath("Other")), "{\"other\":1}");

  ui_.answer_yes = true;
  ui_.dialog_answers = {ProjectsFolder() + "Other"};
  send("save_as", "Old");
  EXPECT_EQ(TempHome::read(ProjectDocumentPath("Other")), "{\"old\":1}");
  EXPECT_EQ(ui_.scripts, std::vector<std::string>{common::JsCallIfDefined("_onSaveAsComplete", {"Other"})});
}
