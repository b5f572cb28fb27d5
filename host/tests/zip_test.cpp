/*
 * Drives export, scan, unpack, install and crash recovery of project zips against real folders in
 * a temporary home, and judges them mostly by comparing file trees before and after. The fixture
 * runs each of its tests under two layouts, which differ in where the document is first written:
 * inside the project's folder or beside it. Its import step chains scan, unpack and install, and
 * keeps the unpacker's skip count and error key for the test to read afterwards. The zips come
 * from the exporter itself, from libarchive entry by entry, or from the zip and python3 commands,
 * which have to be on the machine.
 */
#include "host/zip/project_zip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/shared_state.h"
#include "host/tests/temp_home.h"
#include "host/tests/zip_fixtures.h"
#include "runtime/fs.h"

namespace fs = std::filesystem;

namespace {

// Tests that check a replacement or a refusal give the old project other text, such as "old":true,
// so that this text shows the new document arrived and the other shows the old one stayed.
constexpr const char* kDocument = R"({"version":2,"elements":[]})";

// Where a project N keeps its document: kDefault in N/N.qui, kOther in N.qui beside the folder.
enum class Layout { kDefault, kOther };

// A projects folder of either layout in a home of its own.
class ProjectZip : public testing::TestWithParam<Layout> {
protected:
  ProjectZip() {
    place_.folder = home_.projects();
    place_.default_layout = GetParam() == Layout::kDefault;
  }

  // Ends in a slash, since the tests append names to it directly; write() reaches the same folder
  // as "projects/" below the home.
  std::string projects() const { return place_.folder; }
  void write(const std::string& rel, const std::string& bytes) const { home_.write("projects/" + rel, bytes); }
  // "Demo" becomes Demo/Demo.qui in the default layout and Demo.qui in the other one.
  void write_document(const std::string& name, const std::string& bytes = kDocument) const {
    write(place_.default_layout ? name + "/" + name + ".qui" : name + ".qui", bytes);
  }

  // The whole import of a zip as the command runs it: scan, unpack into a work folder, install.
  std::string import(const std::string& zip, const ZipLimits& limits = {}) {
    // The scan runs here with its default limits. The caller's limits reach the unpacker alone, so
    // a test that passes tight ones through import() proves that the unpacker enforces them by
    // itself.
    const ZipScan scan = ScanProjectZip(zip);
    if (!scan.error.empty()) return scan.error;
    if (!scan.refusal.empty()) return scan.refusal;
    // A zip can name a project and still hold no usable document: with only X/N.qui the name is
    // found but the folder does not match it.
    if (scan.name.empty() || !scan.has_document) return "no project";
    // The work folder lies inside the projects folder, so that the install can rename its content
    // into place on the same file system.
    const std::string work = MakeWorkFolder(projects(), "import");
    ZipUnpack unpacked = UnpackProjectZip(zip, scan.name, work, limits);
    // Copied before the outcome is known, so a test can read them after a failed unpack too. An
    // import that ends at the scan leaves both as an earlier import set them.
    skipped_ = unpacked.skipped;
    error_key_ = unpacked.error_key;
    std::string error = unpacked.error.empty() ? InstallUnpackedProject(place_, scan.name, work) : unpacked.error;
    // A successful install has to use up the work folder itself; only after a failure is it
    // cleared here, which lets the tests compare whole trees afterwards.
    if (!error.empty()) fs::remove_all(work);
    return error;
  }

  TempHome home_;
  ProjectsPlace place_;
  uint64_t skipped_ = 0;
  std::string error_key_;
};

// The lambda names each run by its layout, so a failure reads ".../Default" or ".../Other" instead
// of a bare index.
INSTANTIATE_TEST_SUITE_P(Layouts, ProjectZip, testing::Values(Layout::kDefault, Layout::kOther),
                         [](const auto& info) { return info.param == Layout::kDefault ? "Default" : "Other"; });

}  // namespace

// The expected list does not depend on the layout: wherever the document starts out, the zip
// carries it at the root and in the folder. The thumbnail comes before images/ because '.' sorts
// before letters.
TEST_P(ProjectZip, ExportPacksTheDocumentTwiceThenEveryRegularFileInNameOrder) {
  write_document("Demo");
  write("Demo/images/b.png", "png");
  write("Demo/.thumbnail.png", "thumb");
  write("Demo/sub/deep/a.bin", zipfix::Binary(3000));
  write("Demo/sub/Demo.qui", "an old copy of the document");       // never packed by the walk
  write("Demo/images/.ql-upload-a1B2c3.qltmp", "half an upload");  // nor an upload on its way
  fs::create_directories(projects() + "Demo/empty");               // no entry for an empty folder
  // The link dangles until the next line writes its target. By the time of the export it leads to
  // a real file, so a walk that followed links would add secret.txt to the list.
  fs::create_symlink(home_.path("outside"), projects() + "Demo/link");
  home_.write("outside/secret.txt", "secret");
  const std::string zip = home_.path("out/Demo.pqui");
  fs::create_directories(home_.path("out"));

  ASSERT_EQ(WriteProjectZip(zip, "Demo", ExportDocumentOf(place_, "Demo"), place_.folder_of("Demo")), "");
  EXPECT_EQ(zipfix::Entries(zip), (std::vector<std::string>{"f Demo.qui", "f Demo/Demo.qui", "f Demo/.thumbnail.png",
                                                            "f Demo/images/b.png", "f Demo/sub/deep/a.bin"}));
  // Only the zip is left in the folder: its temporary file was renamed into place.
  EXPECT_EQ(zipfix::Tree(home_.path("out")).size(), 1u);
}

TEST_P(ProjectZip, ExportThenImportGivesTheSameFilesByteForByte) {
  write_document("Démo 1");
  write("Démo 1/.thumbnail.png", zipfix::Binary(700));
  // 256 bytes hold each byte value exactly once, so any text conversion on the way would change
  // the file.
  write("Démo 1/images/a b.png", zipfix::Binary(256));
  write("Démo 1/Videos/clip.mp4", zipfix::Binary(300000));
  // 50,000 equal bytes deflate to a tiny fraction of their size, and still have to pass the
  // default ratio limit, which refuses 8 MiB of zeros further down.
  write("Démo 1/Libraries/tailwind.min.js", std::string(50000, 'x'));
  write("Démo 1/notes/ünï/Ω.txt", "utf-8 names");
  write("Other.qui", "another project is left alone");
  // Folders are filtered out, so the comparison covers paths and bytes of files. The snapshot must
  // precede the removal below, and includes Other.qui to show that the neighbour survives.
  auto before = zipfix::Files(zipfix::Tree(projects()));
  // The import writes the document in both places.
  before[place_.default_layout ? "Démo 1.qui" : "Démo 1/Démo 1.qui"] = kDocument;
  const std::string zip = home_.path("Démo 1.pqui");
  ASSERT_EQ(WriteProjectZip(zip, "Démo 1", ExportDocumentOf(place_, "Démo 1"), place_.folder_of("Démo 1")), "");

  fs::remove_all(projects() + "Démo 1");
  // In the default layout no document lies beside the folder yet; fs::remove just returns false
  // for a missing path, so one pair of calls serves both layouts.
  fs::remove(projects() + "Démo 1.qui");
  ASSERT_EQ(import(zip), "");
  EXPECT_EQ(zipfix::Files(zipfix::Tree(projects())), before);
  // The document travels twice in the zip, and neither copy may count as skipped.
  EXPECT_EQ(skipped_, 0u);
}

TEST_P(ProjectZip, ExportFindsADocumentLeftInTheOtherLayoutsPlace) {
  // The place this layout does not use itself, so finding the document there shows that the lookup
  // falls back to the other one.
  const std::string other_place = place_.default_layout ? "Old.qui" : "Old/Old.qui";
  write(other_place, kDocument);
  EXPECT_EQ(ExportDocumentOf(place_, "Old"), projects() + other_place);
  // With a zero-byte file in both places the answer is the same as for a missing project: an empty
  // document does not count as one.
  write("Empty.qui", "");
  write("Empty/Empty.qui", "");
  EXPECT_EQ(ExportDocumentOf(place_, "Empty"), "");
  EXPECT_EQ(ExportDocumentOf(place_, "Missing"), "");
}

// The export fails because its source document does not exist, while an older zip already lies at
// the target path.
TEST_P(ProjectZip, AFailedExportLeavesAnEarlierZipAsItWas) {
  const std::string zip = home_.write("Demo.pqui", "the earlier zip");
  EXPECT_NE(WriteProjectZip(zip, "Demo", projects() + "missing.qui", place_.folder_of("Demo")), "");
  // Tree() of a regular file is empty, because the directory iterator reports an error and the
  // loop never runs. A folder with content at this path would give entries.
  EXPECT_EQ(zipfix::Tree(home_.root() / "Demo.pqui").size(), 0u);
  EXPECT_EQ(TempHome::read(zip), "the earlier zip");
  EXPECT_EQ(zipfix::Files(zipfix::Tree(home_.root())).size(), 1u) << "no temporary file is left";
}

TEST_P(ProjectZip, ImportReplacesAnExistingProjectWholeAndKeepsItsNeighbours) {
  write_document("Demo", R"({"version":2,"old":true})");
  write("Demo/images/old-only.png", "old");
  // Demo.fnjs shares the project's name but is neither its folder nor its document, so replacing
  // the project must leave it alone.
  write("Demo.fnjs/n1.js", "code of the old project's flow");
  write("Keep/Keep.qui", kDocument);
  const std::string zip = home_.path("new.zip");
  zipfix::Write(zip, {{"Demo.qui", 'f', kDocument}, {"Demo/images/new.png", 'f', "new"}});
  ASSERT_EQ(import(zip), "");
  const auto tree = zipfix::Tree(projects());
  EXPECT_EQ(tree.count("Demo/images/old-only.png"), 0u);
  EXPECT_EQ(tree.at("Demo/images/new.png"), "new");
  // Both places get the document, whatever the layout.
  EXPECT_EQ(tree.at("Demo/Demo.qui"), kDocument);
  EXPECT_EQ(tree.at("Demo.qui"), kDocument);
  EXPECT_EQ(tree.at("Demo.fnjs/n1.js"), "code of the old project's flow");
  EXPECT_EQ(tree.at("Keep/Keep.qui"), kDocument);
  // Paths are relative to the projects folder, so a work folder left behind would show up with its
  // prefix at the very start of a path.
  for (const auto& [path, bytes] : tree) EXPECT_FALSE(path.starts_with(kHostWorkFolderPrefix)) << path;
}

// Zips that try to write elsewhere, name no project, or name one that cannot be. Each leaves every
// byte outside the project it imports as it was; the ones that fail leave the old project too.
TEST_P(ProjectZip, HostileZipsNeverWriteOutsideTheProjectNorDeleteOnFailure) {
  // The place the entries try to reach. It lies inside the temporary home, so a write that got
  // through would show in the tree comparison.
  const std::string outside = home_.path("outside/");
  struct Case {
    const char* what;
    std::vector<zipfix::Item> items;
    bool imports;                              // the project N is replaced
    std::map<std::string, std::string> files;  // files of N afterwards (when imported), besides its document
  };
  // An absolute name that points into the temporary home, where a stray write can be seen and is
  // removed with it.
  const std::string abs_target = home_.path("outside/abs.txt");
  // In the cases that import, a bad entry is dropped and the rest goes on. The dropped link shows
  // why: N/link/x.txt then lands in an ordinary folder N/link inside the project, not in outside/.
  // A document that is a link, damaged or missing from its place stops the import instead. So do
  // unusable names: "...qui" without its ending is "..", and ".qui" leaves nothing.
  const Case cases[] = {
      {"parent steps",
       {{"N.qui", 'f', kDocument},
        {"../x", 'f', "x"},
        {"N/../../x", 'f', "x"},
        {"N/a/../../../x", 'f', "x"},
        {"N/ok.txt", 'f', "ok"}},
       true,
       {{"ok.txt", "ok"}}},
      {"absolute names", {{"N.qui", 'f', kDocument}, {abs_target, 'f', "x"}, {"/N/x", 'f', "x"}}, true, {}},
      {"a link, then a file through it",
       {{"N.qui", 'f', kDocument}, {"N/link", 'l', outside}, {"N/link/x.txt", 'f', "x"}},
       true,
       {{"link/x.txt", "x"}}},
      {"a link to a file", {{"N.qui", 'f', kDocument}, {"N/passwd", 'l', "/etc/passwd"}}, true, {}},
      {"backslashes and empty segments",
       {{"N.qui", 'f', kDocument}, {"N\\..\\..\\x", 'f', "x"}, {"N//x", 'f', "x"}, {"N/./x", 'f', "x"}},
       true,
       {}},
      {"other projects' files", {{"N.qui", 'f', kDocument}, {"Other/x", 'f', "x"}, {"Other.qui", 'f', "y"}}, true, {}},
      {"a control character", {{"N.qui", 'f', kDocument}, {"N/a\nb", 'f', "x"}}, true, {}},
      {"the document is a link", {{"N.qui", 'l', "/etc/passwd"}}, false, {}},
      {"the document only in another folder", {{"X/N.qui", 'f', kDocument}, {"X/img.png", 'f', "x"}}, false, {}},
      {"a damaged document", {{"N.qui", 'f', "{not json"}, {"N/a.txt", 'f', "a"}}, false, {}},
      {"a name of dots", {{"...qui", 'f', kDocument}, {"../x", 'f', "x"}}, false, {}},
      {"an empty name", {{"x/.qui", 'f', kDocument}}, false, {}},
      {"a name of the host's work folders", {{".quorlin-import-x.qui", 'f', kDocument}}, false, {}},
      {"no document at all", {{"N/a.txt", 'f', "a"}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a wiped home, so what one case writes cannot hide or cause a failure
    // in the next. create_directories makes the root again along with the projects folder.
    fs::remove_all(home_.root());
    fs::create_directories(projects());
    home_.write("outside/keep.txt", "keep");
    write_document("N", R"({"version":2,"old":true})");
    write("N/images/old.png", "old");
    write("Neighbour.qui", "n");
    const auto before = zipfix::Tree(home_.root());
    // The empty file is written first to create the folder in/, which libarchive does not do when
    // it opens a zip for writing. Both come after the snapshot, so they are erased from the later
    // tree before comparing.
    const std::string zip = home_.write("in/hostile.zip", "");
    zipfix::Write(zip, c.items);

    const std::string error = import(zip);
    EXPECT_EQ(error.empty(), c.imports) << error;
    auto after = zipfix::Tree(home_.root());
    after.erase("in/hostile.zip");
    after.erase("in");
    // Comparing the whole home covers the old project, its neighbours and outside/ at once, and
    // would also show a work folder that was left behind.
    if (!c.imports) {
      EXPECT_EQ(after, before);
      continue;
    }
    // Everything but project N is as it was; N holds exactly its document and the expected files.
    const auto of_n = [](const std::string& path) {
      // The slash after N matters: a plain prefix "projects/N" would also match
      // projects/Neighbour.qui and exempt it from the check.
      return path == "projects/N" || path.starts_with("projects/N/") || path == "projects/N.qui";
    };
    std::map<std::string, std::string> others, before_others, expected = c.files;
    for (const auto& [path, bytes] : after)
      if (!of_n(path)) others[path] = bytes;
    for (const auto& [path, bytes] : before)
      if (!of_n(path)) before_others[path] = bytes;
    EXPECT_EQ(others, before_others) << "only project N changed";
    // These paths are relative to the folder N, so this is the copy inside it, projects/N/N.qui.
    // The copy beside the folder is read separately on the next line.
    expected["N.qui"] = kDocument;
    EXPECT_EQ(TempHome::read(projects() + "N.qui"), kDocument);
    EXPECT_EQ(zipfix::Files(zipfix::Tree(projects() + "N")), expected);
    EXPECT_EQ(zipfix::Files(zipfix::Tree(outside)), (std::map<std::string, std::string>{{"keep.txt", "keep"}}));
  }
}

TEST_P(ProjectZip, LimitsRefuseAZipBeforeAnythingIsReplaced) {
  write_document("N", R"({"version":2,"old":true})");
  const auto before = zipfix::Tree(projects());
  const std::string zip = home_.path("big.zip");
  zipfix::Write(
      zip,
      {{"N.qui", 'f', kDocument}, {"N/a.bin", 'f', std::string(4000, 'a')}, {"N/b.bin", 'f', std::string(4000, 'b')}});
  // Each limit is just too small for this zip. Its largest files have 4000 bytes, one more than
  // 3999; the two together have 8000 and the document adds 27, so the total is 8027; and there are
  // 3 entries, not 2.
  const ZipLimits limits[] = {{.entry_bytes = 3999}, {.total_bytes = 8000}, {.entries = 2}};
  for (const ZipLimits& limit : limits) {
    EXPECT_NE(import(zip, limit), "");
    // The whole tree with its folders is compared, so a work folder left by the refused import
    // would fail here too.
    EXPECT_EQ(zipfix::Tree(projects()), before);
  }
  // The same zip with limits that it meets exactly: 4000, 8027 and 3. It has to import, so the
  // bounds are inclusive.
  EXPECT_EQ(import(zip, {.entry_bytes = 4000, .total_bytes = 8000 + std::string_view(kDocument).size(), .entries = 3}),
            "");
}

TEST(ProjectZipScan, TheRootDocumentNamesTheProjectElseTheFirstOneInAFolder) {
  TempHome home;
  const struct {
    // A document at the root wins over one in a folder even when it comes later, and the first of
    // several at the root is taken: A/B.qui, C.qui, D.qui gives C. Without one, A/B.qui still
    // names the project B, but has_document stays false because the folder is not called B.
    std::vector<zipfix::Item> items;
    std::string name;
    bool has_document;
  } cases[] = {
      {{{"A/B.qui", 'f', "{}"}, {"C.qui", 'f', "{}"}, {"D.qui", 'f', "{}"}}, "C", true},
      {{{"A/B.qui", 'f', "{}"}, {"X/C.qui", 'f', "{}"}}, "B", false},
      {{{"B/B.qui", 'f', "{}"}}, "B", true},
      {{{"it's \"mine\".qui", 'f', "{}"}}, "it's \"mine\"", true},
      {{{"Ünï.qui", 'f', "{}"}}, "Ünï", true},
      {{{"a.txt", 'f', ""}, {"b/", 'd', ""}}, "", false},
      {{{".qui", 'f', "{}"}}, "", false},
      {{{"...qui", 'f', "{}"}}, "", false},
      {{{"a\\b.qui", 'f', "{}"}}, "b", false},  // read as a folder a, as the zip's maker meant
  };
  for (const auto& c : cases) {
    const std::string zip = home.path("scan.zip");
    zipfix::Write(zip, c.items);
    const ZipScan scan = ScanProjectZip(zip);
    EXPECT_EQ(scan.error, "") << c.items[0].name;
    EXPECT_EQ(scan.name, c.name) << c.items[0].name;
    EXPECT_EQ(scan.has_document, c.has_document) << c.items[0].name;
  }
  // Starts with the signature of a zip's local header but has no valid entry after it. Such a
  // file, like a missing one, is reported in error, which the scan keeps apart from refusal.
  EXPECT_NE(ScanProjectZip(home.write("not-a.zip", "PK\3\4 but nothing else")).error, "");
  EXPECT_NE(ScanProjectZip(home.path("missing.zip")).error, "");
}

// Zips made by other programs: Info-ZIP's zip and Python's zipfile, with names outside ASCII.
TEST_P(ProjectZip, ZipsMadeByZipAndByPythonImport) {
  home_.write("made/Proj.qui", kDocument);
  home_.write("made/Proj/images/Ünï cödé.png", zipfix::Binary(5000));
  home_.write("made/Proj/Libraries/lib.js", "js");
  const std::map<std::string, std::string> expected = {{"images/Ünï cödé.png", zipfix::Binary(5000)},
                                                       {"Libraries/lib.js", "js"}};
  const std::string made = home_.path("made");
  // The two zips differ in form: zip -r also stores entries for folders, while the script stores
  // files alone. os.walk('.') yields paths such as ./Proj.qui, and [2:] cuts off the "./" so that
  // the document sits at the root.
  const std::string commands[] = {
      "cd '" + made + "' && zip -q -r ../by-zip.zip Proj.qui Proj",
      "cd '" + made +
          "' && python3 -c \"import zipfile, os\nwith zipfile.ZipFile('../by-python.zip', 'w', "
          "zipfile.ZIP_DEFLATED) as z:\n  for root, dirs, files in os.walk('.'):\n    for f in files:\n"
          "      p = os.path.join(root, f)[2:]\n      z.write(p, p)\"",
  };
  for (const std::string& command : commands) ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* zip : {"by-zip.zip", "by-python.zip"}) {
    SCOPED_TRACE(zip);
    // Emptied for each zip, so the second import cannot pass on files that the first one left.
    fs::remove_all(projects());
    fs::create_directories(projects());
    ASSERT_EQ(import(home_.path(zip)), "");
    auto files = zipfix::Files(zipfix::Tree(projects() + "Proj"));
    // The document is taken out because expected lists only the other files; it is checked below
    // at the place this layout reads it from.
    files.erase("Proj.qui");
    EXPECT_EQ(files, expected);
    EXPECT_EQ(TempHome::read(place_.document_of("Proj")), kDocument);
  }
}

TEST_P(ProjectZip, OurZipsReadBackInPythonWithTheirNames) {
  write_document("Ünï");
  write("Ünï/images/Ω.png", "x");
  const std::string zip = home_.path("u.pqui");
  ASSERT_EQ(WriteProjectZip(zip, "Ünï", ExportDocumentOf(place_, "Ünï"), place_.folder_of("Ünï")), "");
  const std::string listing = home_.path("names.txt");
  // testzip() reads each entry and checks its CRC, returning None when none is bad. Python takes a
  // name as UTF-8 only when the entry marks it so and otherwise decodes it as cp437, so the
  // listing also proves that the names are marked.
  const std::string command =
      "python3 -c \"import zipfile, sys\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
      "open(sys.argv[2], 'w', encoding='utf-8').write('|'.join(z.namelist()))\" '" +
      zip + "' '" + listing + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(TempHome::read(listing), "Ünï.qui|Ünï/Ünï.qui|Ünï/images/Ω.png");
}

namespace {

// Runs a Python script with the given arguments (zips no libarchive writer would make).
void Python(const std::string& script, const std::vector<std::string>& args) {
  // Script and arguments are put between single quotes for the shell, so neither may contain one;
  // the scripts below use double quotes throughout.
  std::string command = "python3 -c '" + script + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  // A failed assertion in here returns from this helper alone, and the calling test carries on.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace

// Documents the page would refuse to open are refused before anything is replaced, with the key of
// the page's own message.
TEST_P(ProjectZip, ADocumentThePageCannotOpenReplacesNothing) {
  // Valid JSON, 100,000 objects deep. A reader that makes a nested call per level could exhaust
  // the stack, so the depth has to be refused in an orderly way.
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "{\"a\":";
  nested += "1";
  nested += std::string(100000, '}');
  // Each document has a fault of its own. Several leave out the version, which is no fault: the
  // last check of this test shows that even {} opens.
  const struct {
    const char* what;
    std::string document, key;
  } cases[] = {
      {"100,000 nested objects", nested, "project.errorNesting"},
      {"a newer version", R"({"version":999,"elements":[]})", "project.errorVersion"},
      {"a version that is no number", R"({"version":"2","elements":[]})", "project.errorVersion"},
      {"an array", "[1]", "project.errorNotDocument"},
      {"no JSON", "{not json", "project.errorNotDocument"},
      {"elements that are no list", R"({"version":2,"elements":{}})", "project.errorElements"},
      {"canvas settings that are text", R"({"canvasSettings":"x"})", "project.errorCanvas"},
      {"a flow that is a number", R"({"flow":3})", "project.errorFlow"},
      {"a repeated id", R"({"elements":[{"id":"a"},{"id":"a"}]})", "project.errorIds"},
      {"an element without id", R"({"elements":[{"type":"text"}]})", "project.errorIds"},
  };
  write_document("N", R"({"version":2,"old":true})");
  write("N/images/old.png", "old");
  const auto before = zipfix::Tree(home_.root());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The check is called directly first, then through a full import, and both have to give the
    // same key.
    EXPECT_EQ(ProjectDocumentProblem(c.document), c.key);
    const std::string zip = home_.path("doc.zip");
    zipfix::Write(zip, {{"N.qui", 'f', c.document}, {"N/images/new.png", 'f', "new"}});
    EXPECT_NE(import(zip), "");
    EXPECT_EQ(error_key_, c.key);
    // The snapshot of the home was taken without the zip, so it has to go before the trees are
    // compared.
    fs::remove(zip);
    EXPECT_EQ(zipfix::Tree(home_.root()), before);
  }
  // Missing fields, an older version, ids of different types and a flow of null are all accepted.
  for (const char* fine :
       {R"({})", R"({"version":1})", R"({"version":2,"elements":[{"id":"a"},{"id":1}],"flow":null})"})
    EXPECT_EQ(ProjectDocumentProblem(fine), "") << fine;
}

// Ids are told apart as the page tells them apart, by the text String() makes of each: the ids it
// would refuse are refused (and named as it names them), so such a zip replaces nothing.
TEST_P(ProjectZip, IdsAreComparedAsThePageComparesThem) {
  // Each pair is two spellings with one text. [1,[2,null]] joins to "1,2,", -0.0 gives "0", and
  // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992. An empty text is
  // refused even when it stands alone, as [] shows. null is refused as well, under an empty name,
  // and so is an object whose toString is no function, since String() throws on it.
  const struct {
    // Raw JSON, placed in the document without quoting, so that the parser meets 1.0 or 1e21
    // exactly as spelled here.
    std::vector<std::string> ids;  // each element's id as written in the document
    // In the lists that open, near misses stay apart: 100 gives "100", not "1e2", and [4,5] gives
    // "4,5", not "4,6".
    const char* refused;           // the id the refusal names, or nullptr when the document opens
  } cases[] = {
      {{R"({"a":1})", R"({"b":2})"}, "[object Object]"},
      {{"1", R"("1")"}, "1"},
      {{"1.0", R"("1")"}, "1"},
      {{"1.5e0", R"("1.5")"}, "1.5"},
      {{"[1]", R"("1")"}, "1"},
      {{"[1,[2,null]]", R"("1,2,")"}, "1,2,"},
      {{"true", R"("true")"}, "true"},
      {{"-0.0", R"("0")"}, "0"},
      {{"1e21", R"("1e+21")"}, "1e+21"},
      {{"1e-7", R"("1e-7")"}, "1e-7"},
      {{"0.000001", R"("0.000001")"}, "0.000001"},
      {{"123456789012345678901", R"("123456789012345680000")"}, "123456789012345680000"},
      {{"9007199254740993", "9007199254740992"}, "9007199254740992"},
      {{"[]"}, ""},
      {{"[null]"}, ""},
      {{R"("")"}, ""},
      {{"null"}, ""},
      {{R"({"toString":"x"})"}, ""},
      {{R"({"valueOf":1})", R"("[object Object]")"}, "[object Object]"},
      {{"1", "2", R"("3")", "[4,5]", R"("4,6")", R"({"a":1})", "true", "1e21", "1.5"}, nullptr},
      {{"100", R"("1e2")", "0.1", R"("0.10")"}, nullptr},
  };
  write_document("N", R"({"version":2,"old":true})");
  write("N/images/old.png", "old");
  const auto before = zipfix::Tree(home_.root());
  for (const auto& c : cases) {
    std::string document = R"({"version":2,"elements":[)";
    // A document that still ends in '[' has no element yet, so the first one gets no comma before
    // it.
    for (const std::string& id : c.ids)
      document += std::string(document.back() == '[' ? "" : ",") + R"({"type":"text","id":)" + id + "}";
    document += "]}";
    SCOPED_TRACE(document);
    // Starts as a text that no case expects, so where an empty name is expected the check must
    // really have written it.
    std::string named = "-";
    EXPECT_EQ(ProjectDocumentProblem(document, &named), c.refused ? "project.errorIds" : "");
    // Documents that open are done here; the import below is for those that must replace nothing.
    if (!c.refused) continue;
    EXPECT_EQ(named, c.refused);
    const std::string zip = home_.path("ids.zip");
    zipfix::Write(zip, {{"N.qui", 'f', document}, {"N/images/new.png", 'f', "new"}});
    EXPECT_NE(import(zip), "");
    EXPECT_EQ(error_key_, "project.errorIds");
    fs::remove(zip);
    EXPECT_EQ(zipfix::Tree(home_.root()), before);
  }
  // The children the page makes of an old list's lines are held to the same rule, under its ids.
  const std::string list = R"({"id":"L","type":"list","listItems":"a\r\n \n\u00a0\u3000\nb"})";
  std::string named;
  // Of the four lines in listItems two hold only blanks, among them a no-break and an ideographic
  // space, and make no child. So "a" is L_item_1 and "b" is L_item_2, which the second element
  // repeats. Had the blank lines been counted, L_item_3 would be taken and the last check would
  // fail.
  EXPECT_EQ(ProjectDocumentProblem(R"({"elements":[)" + list + R"(,{"id":"L_item_2"}]})", &named), "project.errorIds");
  EXPECT_EQ(named, "L_item_2");
  EXPECT_EQ(ProjectDocumentProblem(R"({"elements":[)" + list + R"(,{"id":"L_item_3"}]})"), "");
}

// FIFOs, devices and links made on Unix are never unpacked, not even as empty files; each is counted.
TEST_P(ProjectZip, OnlyRegularFilesAreUnpackedAndTheRestIsCounted) {
  const std::string zip = home_.path("special.zip");
  // create_system 3 marks an entry as made on Unix, and the upper 16 bits of external_attr then
  // hold its mode with the file type: 0o010644 is a FIFO, 0o120777 a link. A link's data is the
  // path it leads to.
  Python(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
      "z.writestr(\"N.qui\", \"{}\")\n"
      "z.writestr(\"N/ok.txt\", \"ok\")\n"
      "for name, mode in ((\"N/fifo\", 0o010644), (\"N/chr\", 0o020644), (\"N/blk\", 0o060644), (\"N/sock\", "
      "0o140644), (\"N/link\", 0o120777)):\n"
      "  info = zipfile.ZipInfo(name); info.create_system = 3; info.external_attr = mode << 16\n"
      "  z.writestr(info, \"/etc/passwd\" if name == \"N/link\" else \"\")\n"
      "z.writestr(\"../escape\", \"x\")\n"
      "z.close()\n",
      {zip});
  ASSERT_EQ(import(zip), "");
  EXPECT_EQ(zipfix::Files(zipfix::Tree(projects() + "N")),
            (std::map<std::string, std::string>{{"N.qui", "{}"}, {"ok.txt", "ok"}}));
  // The FIFO, two devices, socket and link make five, and ../escape is the sixth.
  EXPECT_EQ(skipped_, 6u);
}

// What the zip's directory declares is checked before anything is written: these are refused at
// once, and the work folder stays empty.
TEST_P(ProjectZip, TheDirectoryIsCheckedBeforeAnythingIsWritten) {
  // One document and 100,000 empty files: 100,001 entries, with hardly any data, so that the count
  // alone is at fault.
  const std::string many = home_.path("many.zip");
  Python(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
      "z.writestr(\"N.qui\", \"{}\")\n"
      "for i in range(100000): z.writestr(\"N/%d\" % i, \"\")\n"
      "z.close()\n",
      {many});
  const std::string zeros = home_.path("zeros.zip");
  Python(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED)\n"
      "z.writestr(\"N.qui\", \"{}\")\n"
      "z.writestr(\"N/zeros.bin\", bytes(8 << 20))\n"
      "z.close()\n",
      {zeros});
  // The last case sets no limit of its own: 8 MiB passes the default sizes, and only its ratio of
  // about 1000 to 1 is refused.
  const struct {
    std::string zip;
    ZipLimits limits;
    const char* refusal;
  } cases[] = {
      {many, {}, "100001 entries"},
      {zeros, {.entry_bytes = 4 << 20}, "larger than a project file"},
      {zeros, {.total_bytes = 4 << 20}, "more than a project may hold"},
      {zeros, {}, "ratio"},  // 8 MiB of zeros deflate to about 8 KiB
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    // A refusal is no error: the zip can be read, but its content goes over a limit.
    const ZipScan scan = ScanProjectZip(c.zip, c.limits);
    EXPECT_EQ(scan.error, "");
    EXPECT_NE(scan.refusal.find(c.refusal), std::string::npos) << scan.refusal;
    const std::string work = MakeWorkFolder(projects(), "import");
    // Called with the name given directly, whatever the scan said, so the unpacker has to make the
    // same checks on its own.
    const ZipUnpack unpacked = UnpackProjectZip(c.zip, "N", work, c.limits);
    EXPECT_NE(unpacked.error.find(c.refusal), std::string::npos) << unpacked.error;
    EXPECT_TRUE(fs::is_empty(work)) << "nothing was written";
    fs::remove_all(work);
  }
  // Raising the ratio limit to 2000 lets the same zip through, so nothing else in it was at fault.
  EXPECT_EQ(ScanProjectZip(zeros, {.ratio = 2000}).refusal, "");
}

// A directory that declares less than its entries hold is caught while writing.
TEST_P(ProjectZip, ADirectoryThatLiesIsCaughtWhileWriting) {
  const std::string zip = home_.path("liar.zip");
  // The entry really holds 256 x 8192 bytes, which is 2 MiB. rfind locates the last record of the
  // central directory, that of big.bin, and bytes 24 to 27 of it are the uncompressed size,
  // overwritten with 1000.
  Python(
      "import sys, zipfile, struct\n"
      "z = zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED)\n"
      "z.writestr(\"N.qui\", \"{}\")\n"
      "z.writestr(\"N/big.bin\", bytes(range(256)) * 8192)\n"
      "z.close()\n"
      "b = bytearray(open(sys.argv[1], \"rb\").read())\n"
      "at = b.rfind(b\"PK\\x01\\x02\")\n"
      "b[at + 24:at + 28] = struct.pack(\"<I\", 1000)\n"
      "open(sys.argv[1], \"wb\").write(b)\n",
      {zip});
  // The scan sees only the declared 1000 bytes, well under 1 MiB, and lets the zip pass. The
  // unpack below meets the real 2 MiB and has to fail.
  EXPECT_EQ(ScanProjectZip(zip, {.entry_bytes = 1 << 20}).refusal, "");
  const std::string work = MakeWorkFolder(projects(), "import");
  EXPECT_NE(UnpackProjectZip(zip, "N", work, {.entry_bytes = 1 << 20}).error, "");
  fs::remove_all(work);
}

// A crash between the two renames of an install (the old project moved aside, the new one not yet in
// its place) is undone at the next start: the old project is back as it was, nothing hidden stays.
TEST_P(ProjectZip, ACrashBetweenTheRenamesIsUndoneAtTheNextStart) {
  write_document("N", R"({"version":2,"old":true})");
  write("N/images/old.png", "old");
  // Taken before the work folder exists, so the comparison at the end also demands that the work
  // folder is gone.
  const auto old_tree = zipfix::Tree(projects());
  const std::string work = MakeWorkFolder(projects(), "import");
  // Stands in for an unpacked zip: a project that consists of its document alone.
  ASSERT_TRUE(rt_file_write_atomic(work + "N.qui", kDocument));
  // A child process is used so that the install really stops halfway, with no cleanup code running
  // after it.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The callback runs between the two renames. _exit skips destructors and exit handlers, so the
    // child does not tear down the fixture it shares on disk with the parent. Status 0 comes from
    // the callback alone; an install that returns without calling it ends in status 1.
    InstallUnpackedProject(place_, "N", work, [] { ::_exit(0); });
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child died between the renames";
  EXPECT_FALSE(fs::exists(projects() + "N")) << "the old project is only in the hidden folder now";

  // Returns something when there was work to do. The second call has to return nothing, which
  // shows that recovery can be repeated without harm.
  EXPECT_FALSE(RecoverInterruptedImports(projects()).empty());
  EXPECT_EQ(zipfix::Tree(projects()), old_tree);
  EXPECT_TRUE(RecoverInterruptedImports(projects()).empty()) << "nothing is left to do";
}

// A crash after the new folder took its place: the replaced project and the work folders go, and the
// document still travelling in the folder is put beside it.
TEST_P(ProjectZip, ACrashAfterTheNewFolderIsFinishedAtTheNextStart) {
  // The state after the crash is built by hand: the document beside the folder is still the old
  // one, while the folder N is already new.
  write("N.qui", R"({"version":2,"old":true})");
  write("N/N.qui", kDocument);
  write("N/images/new.png", "new");
  write(std::string("N/") + kBesideDocumentName, kDocument);
  // The old project, set aside in a hidden folder. N is in its place here, so this copy has to go;
  // in the test before, N was missing and the copy had to come back.
  const std::string aside = MakeWorkFolder(projects(), "replaced");
  ASSERT_TRUE(rt_file_write_atomic(aside + "placeholder", ""));
  fs::create_directories(aside + "N/images");
  ASSERT_TRUE(rt_file_write_atomic(aside + "N/images/old.png", "old"));
  // A second leftover, an empty import folder, which recovery has to clear as well.
  ASSERT_NE(MakeWorkFolder(projects(), "import"), "");
  write("Other/Other.qui", kDocument);

  EXPECT_FALSE(RecoverInterruptedImports(projects()).empty());
  // N.qui now has the new text, the travelling copy is gone from N, and neither old.png nor the
  // placeholder remains.
  EXPECT_EQ(
      zipfix::Files(zipfix::Tree(projects())),
      (std::map<std::string, std::string>{
          {"N.qui", kDocument}, {"N/N.qui", kDocument}, {"N/images/new.png", "new"}, {"Other/Other.qui", kDocument}}));
  EXPECT_TRUE(RecoverInterruptedImports(projects()).empty());
}
