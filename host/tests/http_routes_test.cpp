// The routes of the local server against a real server thread, in both projects-folder layouts:
// each route's work, its refusals, and a traversal table that every path-taking route must pass with
// nothing read or written outside its folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <system_error>
#include <thread>

#include "common/program_resources.h"
#include "host/http/file_branch.h"
#include "host/http/routes_handlers.h"
#include "host/tests/http_fixture.h"
#include "host/core/shared_state.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Fixture for the route tests: it lays out the folders of a program, a project and an outsider
// below one root, starts the server, and lets each test speak HTTP to it and then look at the
// disk. A status alone is seldom enough here, so most tests also read back the files that a
// request should have changed or left alone. Each test runs once per layout, and layout_ decides
// which paths and results are expected.
class Routes : public LoopbackServer, public ::testing::WithParamInterface<LoopbackServer::Layout> {
protected:
  // The layout is set first because the document path asked for below depends on it. The files and
  // the open project are in place before Start, so the first request already meets a complete
  // project named Demo.
  void SetUp() override {
    layout_ = GetParam();
    MakeFolders();
    Write(program_ + "loader/quorlin_loader", "LOADER BYTES");
    Write(program_ + "Images/logo.png", "PROGRAM LOGO");
    Write(projects_ + "Demo/images/photo.png", "PHOTO");
    // A file of zero bytes is listed by listdir/ but counts as absent for fileexists/ and is not
    // served, so several tests need it beside photo.png.
    Write(projects_ + "Demo/images/empty.png", "");
    Write(ProjectDocumentPath("Demo"), "{\"version\":2}");
    // The word SECRET is the marker of the traversal test: a reply that holds it has read from
    // outside its folder.
    Write(root_ + "/outside/secret.txt", "SECRET");
    OpenProject("Demo");
    Start();
  }

  // Sends the request as given, without the token line that Upload and Query add. A test that uses
  // Send therefore also shows that the route answers without a token.
  std::optional<Reply> Send(const std::string& request) { return Fetch(request); }
  std::optional<Reply> Upload(const std::string& target, const std::string& body) {
    return Fetch(Post(target, body, kTokenLine));
  }
  std::optional<Reply> Query(const std::string& target) { return Fetch(Get(target, kTokenLine)); }

  // Looks at the entry itself and does not follow a link, so a link whose target is gone still
  // counts as present. The tests rely on this to notice anything left at a path, not just readable
  // files.
  bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
  }

  // Temporary files of uploads left anywhere below the root.
  int LeftoverTemporaryFiles() {
    // Counts by the name's prefix alone. The prefix must stay the one the upload code uses, or
    // this returns 0 whatever is left behind and the checks built on it prove nothing. The walk
    // does not enter linked folders, but the outside folder lies below the root and is walked
    // directly.
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      if (entry.path().filename().string().starts_with(".ql-upload-")) ++count;
    return count;
  }
};

// Every TEST_P of this suite runs twice, and the returned text ends the test's name, as in
// Layouts/Routes.SaveWritesTheDocumentWhereTheLayoutKeepsIt/OtherLocation. GoogleTest takes only
// letters, digits and underscores in that part.
INSTANTIATE_TEST_SUITE_P(Layouts, Routes,
                         ::testing::Values(LoopbackServer::Layout::Default, LoopbackServer::Layout::Other),
                         [](const auto& info) {
                           return info.param == LoopbackServer::Layout::Default ? "DefaultLocation"s : "OtherLocation"s;
                         });

TEST_P(Routes, SaveWritesTheDocumentWhereTheLayoutKeepsIt) {
  // The first pair spells out its type and the braces after it are converted to that type. The
  // rows cover the decoding of a name: %C3%A9 gives the two UTF-8 bytes of one letter, "+" gives a
  // space, and quotes of both kinds are kept in the file name.
  for (const auto& [encoded, name] : {std::pair{"Fresh"s, "Fresh"s},
                                      {"Caf%C3%A9", "Caf\xC3\xA9"},
                                      {"My+Project", "My Project"},
                                      {"O'Brien%20%22x%22", "O'Brien \"x\""}}) {
    const auto reply = Upload("/save/" + encoded, "{\"doc\":\"" + encoded + "\"}");
    ASSERT_TRUE(reply) << encoded;
    EXPECT_EQ(reply->status, 200) << encoded << ": " << reply->body;
    // The body carries the name in its encoded form, such as O'Brien%20%22x%22, and must come back
    // exactly so: only the target is decoded, never the bytes that are stored.
    EXPECT_EQ(Read(ProjectDocumentPath(name)), "{\"doc\":\"" + encoded + "\"}") << encoded;
    // The default location keeps a folder per project; elsewhere the document alone is written.
    EXPECT_EQ(fs::is_directory(projects_ + name), layout_ == Layout::Default) << encoded;
  }
  // A second save replaces the document whole.
  ASSERT_EQ(Upload("/save/Fresh", "second")->status, 200);
  // "second" is shorter than the first document, so a save that wrote over the old bytes without
  // cutting the rest would leave a tail and fail here.
  EXPECT_EQ(Read(ProjectDocumentPath("Fresh")), "second");
  EXPECT_EQ(LeftoverTemporaryFiles(), 0);
}

TEST_P(Routes, SaveWritesFilesOfTheProjectFolderAndFlowCodeFiles) {
  struct Row {
    std::string target;
    std::string path;  // below the projects folder
  };
  // Targets with two parts after save/ name a file, not the document. %5C is taken as a folder
  // separator, so Libraries%5Ctailwind.min.js lands in Libraries/. None of the writes in SetUp
  // touch Libraries, Videos or Demo.fnjs, so the route has to make these folders itself.
  const Row rows[] = {
      {"/save/Demo/images/logo.png", "Demo/images/logo.png"},
      {"/save/Demo/Libraries%5Ctailwind.min.js", "Demo/Libraries/tailwind.min.js"},
      {"/save/Demo/Videos/clip%20one.mp4", "Demo/Videos/clip one.mp4"},
      {"/save/Demo.fnjs/node_17.js", "Demo.fnjs/node_17.js"},
      {"/save/Demo/Demo.pb", "Demo/Demo.pb"},
  };
  for (const Row& row : rows) {
    const auto reply = Upload(row.target, "bytes of " + row.path);
    ASSERT_TRUE(reply) << row.target;
    EXPECT_EQ(reply->status, 200) << row.target << ": " << reply->body;
    // Project files are expected below the projects folder in both layouts; only the place of the
    // document differs between them.
    EXPECT_EQ(Read(projects_ + row.path), "bytes of " + row.path) << row.target;
  }
}

// A project keeps its pictures in one folder: "images/", however the page spells it.
TEST_P(Routes, PicturesAreWrittenIntoTheOneImagesFolderWhateverItsSpelling) {
  // Only the first folder below the project is respelt: IMAGES/sub/b.png becomes images/sub/b.png,
  // with the rest of the path as sent.
  for (const auto& [target, path] : {std::pair{"/save/Demo/Images/placeholder.png"s, "Demo/images/placeholder.png"s},
                                     {"/save/Demo/IMAGES/sub/b.png", "Demo/images/sub/b.png"},
                                     {"/save/Demo/images/c.png", "Demo/images/c.png"}}) {
    const auto reply = Upload(target, "bytes of " + path);
    ASSERT_TRUE(reply) << target;
    EXPECT_EQ(reply->status, 200) << target << ": " << reply->body;
    EXPECT_EQ(Read(projects_ + path), "bytes of " + path) << target;
  }
  // Reading images/ alone would not show a second copy under the other spelling, so the absence of
  // those folders is checked on its own. This needs a file system that tells case apart.
  EXPECT_FALSE(Exists(projects_ + "Demo/Images"));
  EXPECT_FALSE(Exists(projects_ + "Demo/IMAGES"));
  // Other folders keep their spelling.
  const auto reply = Upload("/save/Demo/Pictures/x.png", "x");
  ASSERT_TRUE(reply);
  EXPECT_EQ(Read(projects_ + "Demo/Pictures/x.png"), "x");
}

TEST_P(Routes, PreviewIsServedBackFromTheTemporaryFolder) {
  // More than 100,000 bytes, so a body stored in part or a reply cut short shows up in the
  // comparison.
  const std::string page = "<!doctype html><p>preview " + std::string(100000, 'x');
  ASSERT_EQ(Upload("/preview", page)->status, 200);
  const auto served = Send(Get("/tmp/quorlin_preview.html"));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, page);
  EXPECT_TRUE(served->header("content-type").starts_with("text/html"));
}

TEST_P(Routes, RenameMovesDocumentAndFolderTogether) {
  Write(ProjectThumbnailPath("Demo"), "THUMB");
  // The old name comes first and the new one second, both encoded: Caf%C3%A9%202 becomes the name
  // with an accented letter, a space and a 2. The request needs no body.
  const auto reply = Upload("/rename/Demo/Caf%C3%A9%202", "");
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->status, 200) << reply->body;
  const std::string renamed = "Caf\xC3\xA9 2";
  EXPECT_EQ(Read(ProjectDocumentPath(renamed)), "{\"version\":2}");
  EXPECT_EQ(Read(ProjectFolderPath(renamed) + "images/photo.png"), "PHOTO");
  EXPECT_EQ(Read(ProjectThumbnailPath(renamed)), "THUMB");
  EXPECT_FALSE(Exists(projects_ + "Demo"));
  EXPECT_FALSE(Exists(projects_ + "Demo.qui"));
  // Where the document lives inside the project folder, moving the folder alone would carry
  // Demo.qui along under its old name. The document must be renamed as well, and this catches a
  // rename that stops halfway.
  EXPECT_FALSE(Exists(ProjectFolderPath(renamed) + "Demo.qui"));
}

TEST_P(Routes, ARenameThatCannotCompleteMovesNothing) {
  struct Row {
    const char* why;
    // Runs just before the request of its row, after the traces of the row before have been
    // removed.
    std::function<void()> arrange;
    std::string target;
    int status;
    const char* reason;
  };
  // Elsewhere than the default location a document beside the folders is in the way too.
  const std::string taken_document = layout_ == Layout::Default ? "Taken/Taken.qui" : "Taken.qui";
  // 409 stands for a state of the disk that forbids the rename, 400 for a target that lacks a
  // name. Renaming Demo to Demo falls under the first, since the new name is taken by the project
  // itself. The lambdas hold references to locals and so may run only within this test.
  const Row rows[] = {
      {"the new name is taken by a folder", [&] { fs::create_directories(projects_ + "Taken"); }, "/rename/Demo/Taken",
       409, "exists already"},
      {"the new name is taken by a document", [&] { Write(projects_ + taken_document, "other"); }, "/rename/Demo/Taken",
       409, "exists already"},
      {"no such project", [] {}, "/rename/Nope/Other", 409, "it has no"},
      {"the same name", [] {}, "/rename/Demo/Demo", 409, "exists already"},
      {"an empty new name", [] {}, "/rename/Demo/", 400, "a name is empty"},
      {"no second name at all", [] {}, "/rename/Demo", 400, "a name is empty"},
  };
  for (const Row& row : rows) {
    // Without this the folder made by the first row would still be there for the second, and in
    // the other layout the folder would cause the 409 that the document beside it is meant to
    // cause. Neither call fails when there is nothing to remove.
    fs::remove_all(projects_ + "Taken");
    fs::remove(projects_ + "Taken.qui");
    row.arrange();
    const auto reply = Upload(row.target, "");
    ASSERT_TRUE(reply) << row.why;
    EXPECT_EQ(reply->status, row.status) << row.why;
    // The general sentence and the reason are looked for separately, so the wording around them
    // may change without breaking the test.
    EXPECT_NE(reply->body.find("cannot be renamed to"), std::string::npos) << row.why << ": " << reply->body;
    EXPECT_NE(reply->body.find(row.reason), std::string::npos) << row.why << ": " << reply->body;
    EXPECT_EQ(Read(ProjectDocumentPath("Demo")), "{\"version\":2}") << row.why;
    EXPECT_EQ(Read(projects_ + "Demo/images/photo.png"), "PHOTO") << row.why;
  }
  // Elsewhere the document sits beside the folder: a folder without its document stays where it is.
  if (layout_ == Layout::Other) {
    // This destroys the project's document, so it comes after the rows that compare it. Only the
    // folder is left to move, and a rename that moved it before looking for the document would
    // leave Moved behind.
    fs::remove(projects_ + "Demo.qui");
    const auto reply = Upload("/rename/Demo/Moved", "");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 409);
    EXPECT_TRUE(fs::is_directory(projects_ + "Demo"));
    EXPECT_FALSE(Exists(projects_ + "Moved"));
  }
}

// A project folder that is a link to somewhere else is outside the projects folder for rename/ as
// for every other route: following it would rename the document wherever the link points.
TEST_P(Routes, RenameDoesNotFollowALinkedProjectOutOfTheProjectsFolder) {
  // The two links serve the two layouts. With a folder per project, Linked/Linked.qui is reached
  // through a linked folder; where documents lie beside the folders, Pointer.qui is a link itself.
  // Both targets are tried in both layouts.
  const std::string outside = root_ + "/outside/";
  Write(outside + "Linked.qui", "SOMEONE ELSE'S DOCUMENT");
  fs::create_directory_symlink(outside, projects_ + "Linked");
  Write(root_ + "/elsewhere.qui", "ANOTHER DOCUMENT");
  fs::create_symlink(root_ + "/elsewhere.qui", projects_ + "Pointer.qui");
  for (const std::string& target : {"/rename/Linked/Moved"s, "/rename/Pointer/Moved"s}) {
    const auto reply = Upload(target, "");
    ASSERT_TRUE(reply) << target;
    // The reason for the refusal may differ with the layout, for example a link in one and no
    // document in the other, so only the class of the status is fixed.
    EXPECT_GE(reply->status, 400) << target;
    EXPECT_FALSE(Exists(projects_ + "Moved")) << target;
    EXPECT_FALSE(Exists(projects_ + "Moved.qui")) << target;
  }
  EXPECT_EQ(Read(outside + "Linked.qui"), "SOMEONE ELSE'S DOCUMENT");
  // Moved.qui here would mean that the rename had gone through the link and changed a document
  // outside the projects folder.
  EXPECT_FALSE(Exists(outside + "Moved.qui"));
  EXPECT_EQ(Read(root_ + "/elsewhere.qui"), "ANOTHER DOCUMENT");
  EXPECT_TRUE(fs::is_symlink(projects_ + "Linked"));
}

// Temporary files of uploads that a crash cut short are neither listed nor served, and an upload that
// fails in a folder takes every such leftover there with it.
TEST_P(Routes, UploadLeftoversAreNeverListedOrServedAndGoWithTheNextFailure) {
  const std::string images = projects_ + "Demo/images/";
  Write(images + ".ql-upload-a1b2c3.qltmp", "HALF AN UPLOAD");
  Write(images + ".ql-upload-d4e5f6.qltmp", "ANOTHER HALF");
  // Has the suffix of a temporary file in the middle of its name but is an ordinary picture. It
  // must be listed, reported as existing and spared by the clean-up, which a loose search for
  // "qltmp" would get wrong.
  Write(images + "keep.qltmp.png", "A PICTURE");
  const auto listed = Query("/listdir/images");
  ASSERT_TRUE(listed);
  const auto names = nlohmann::json::parse(listed->body).get<std::set<std::string>>();
  // Read into a set because the order of a folder listing is not fixed. The two planted leftovers
  // are absent, while empty.png is listed in spite of its zero bytes.
  EXPECT_EQ(names, (std::set<std::string>{"photo.png", "empty.png", "keep.qltmp.png"}));
  EXPECT_EQ(Send(Get("/images/.ql-upload-a1b2c3.qltmp"))->status, 404);
  EXPECT_EQ(Send(Get("/fileexists/Demo/images/keep.qltmp.png"))->body, "true");

  // An upload into that folder that stops short.
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  // Announces 100 bytes and sends the 4 of "part", which makes the body end 96 bytes short.
  client.send("POST /save/Demo/images/new.png HTTP/1.1\r\nHost: @HOST@\r\n" + kTokenLine +
              "Content-Length: 100\r\n\r\npart");
  // Closing the sending side is what tells the server that no more will come, while the connection
  // can still carry the answer. Reading first could leave both sides waiting for each other.
  client.end_sending();
  const auto reply = client.read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 400);
  // Zero means that three files are gone: the two planted above and whatever this upload had begun
  // itself.
  EXPECT_EQ(LeftoverTemporaryFiles(), 0);
  EXPECT_EQ(Read(images + "keep.qltmp.png"), "A PICTURE");
  EXPECT_FALSE(Exists(images + "new.png"));
}

TEST_P(Routes, ExistenceQueriesAnswerTrueOnlyForFilesWithContent) {
  Write(ProjectFolderPath("Demo") + "Demo.pb", "; base program");
  Write(ProjectFolderPath("Hollow") + "Hollow.pb", "");
  struct Row {
    std::string target;
    int status;
    std::string body;
  };
  // The routes say no in two ways: pexists/ and pbexists/ answer 404 with "false", fileexists/
  // answers 200 with "false". A folder, an empty file and a target without a file part all count
  // as no file, so a caller of fileexists/ has to read the body.
  const Row rows[] = {
      {"/pexists/Demo", 200, "true"},
      {"/pexists/Nope", 404, "false"},
      {"/pbexists/Demo", 200, "true"},
      {"/pbexists/Hollow", 404, "false"},
      {"/fileexists/Demo/images/photo.png", 200, "true"},
      {"/fileexists/Demo/Images/photo.png", 200, "true"},  // the sub-folder case rule
      {"/fileexists/Demo/images%5Cphoto.png", 200, "true"},
      {"/fileexists/Demo/images/empty.png", 200, "false"},
      {"/fileexists/Demo/images", 200, "false"},
      {"/fileexists/Demo/", 200, "false"},
      {"/fileexists/Demo", 200, "false"},
  };
  for (const Row& row : rows) {
    const auto reply = Send(Get(row.target));
    ASSERT_TRUE(reply) << row.target;
    EXPECT_EQ(reply->status, row.status) << row.target;
    EXPECT_EQ(reply->body, row.body) << row.target;
  }
}

TEST_P(Routes, ThumbReadsWhatTheThumbnailWriterWrites) {
  // The PNG signature followed by plain text. Its carriage return, line feed and 0x1A byte would
  // reveal a reply that was treated as text, and the picture need not be decodable for the route
  // to send it.
  const std::string png = "\x89PNG\r\n\x1a\n picture";
  Write(ProjectThumbnailPath("Demo"), png);
  const auto reply = Send(Get("/thumb/Demo"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, png);
  EXPECT_EQ(reply->header("content-type"), "image/png");
  EXPECT_EQ(Send(Get("/thumb/Nope"))->status, 404);
}

// Only what cannot change within a version may be cached by the web view: the library and font files
// of the program folder. A project's own fonts folder, the packed page, images, temporary files and every
// API answer stay no-store; a project's folders named like the script folders are not served at all.
TEST_P(Routes, OnlyLibraryAndFontFilesOfTheProgramAreCacheable) {
  Write(program_ + "Internal_lib/chartjs/chart.umd.min.js", "CHART");
  Write(program_ + "Fonts/phosphor/regular/style.css", ".ph{}");
  Write(projects_ + "Demo/Fonts/mine.woff2", "MY FONT");
  Write(projects_ + "Demo/Internal_lib/mine.js", "MINE");
  Write(program_ + "Libraries/plyr.css", ".plyr{}");
  Write(projects_ + "Demo/Libraries/tailwind.min.js", "PROJECT COPY");
  Write(ProjectThumbnailPath("Demo"), "\x89PNG\r\n\x1a\n picture");
  Write(temp_ + "quorlin_project.json", "{}");
  const std::string cached(kLibraryCacheControl);
  struct Row {
    std::string request;
    int status;
    // Compared only when the status is 200; rows that expect a refusal leave it empty.
    std::string cache_control;
  };
  // Pairs that differ in one thing: the same library with and without a query, GET and HEAD of one
  // style sheet, and files under the same address folder that come once from the program and once
  // from the project. The header has to follow the place a file was found in, not just its
  // address.
  const Row rows[] = {
      {Get("/Internal_lib/chartjs/chart.umd.min.js"), 200, cached},
      {Get("/Internal_lib/chartjs/chart.umd.min.js?t=5"), 200, cached},
      {Get("/Fonts/phosphor/regular/style.css"), 200, cached},
      {Get("/Fonts/phosphor/regular/style.css", "", "HEAD"), 200, cached},
      {Get("/Fonts/mine.woff2"), 200, "no-store"},  // the open project's file
      {Get("/Internal_lib/mine.js"), 404, ""},      // script folders are the program's alone, never a project's
      {Get("/Libraries/plyr.css"), 200, cached},
      {Get("/Libraries/tailwind.min.js"), 404, ""},  // nor the open project's copy
      {Get("/Images/logo.png"), 200, "no-store"},
      {Get("/images/photo.png"), 200, "no-store"},
      {Get("/tmp/quorlin_project.json"), 200, "no-store"},
      {Get("/thumb/Demo"), 200, "no-store"},
      {Get("/pexists/Demo"), 200, "no-store"},
      {Get("/listdir/images", kTokenLine), 200, "no-store"},
      {Get("/Internal_lib/missing.js"), 404, ""},
  };
  for (const Row& row : rows) {
    // The second argument marks a HEAD request, whose reply may announce a length without bringing
    // a body.
    const auto reply = Fetch(row.request, row.request.starts_with("HEAD "));
    ASSERT_TRUE(reply) << row.request;
    EXPECT_EQ(reply->status, row.status) << row.request;
    if (row.status == 200) {
      EXPECT_EQ(reply->header("cache-control"), row.cache_control) << row.request;
    } else {
      // A cacheable 404 would go on hiding a file from the web view after the file had appeared.
      EXPECT_NE(reply->header("cache-control"), cached) << row.request;
    }
  }
}

TEST_P(Routes, ListdirNamesTheFilesOfAFolderOfTheOpenProjectAsJson) {
  // A quote, a line break and a backslash must be escaped in JSON, and the accented letter is two
  // UTF-8 bytes. Names joined together without escaping would fail to parse or come back changed.
  const std::set<std::string> names = {"a.png", "quote\"d.png", "new\nline.png", "back\\slash.png", "caf\xC3\xA9.png"};
  for (const std::string& name : names) Write(projects_ + "Demo/Listed/" + name, "x");
  // Neither this folder nor the link below is in the expected set: only regular files directly in
  // the folder are named.
  fs::create_directories(projects_ + "Demo/Listed/sub");
  fs::create_directory_symlink(root_ + "/outside", projects_ + "Demo/Listed/link");
  fs::create_directories(projects_ + "Demo/Empty");

  // The folder is found with another case and with a slash at its end, and gives the same list.
  for (const std::string& dir : {"Listed"s, "listed"s, "Listed/"s}) {
    const auto reply = Query("/listdir/" + dir);
    ASSERT_TRUE(reply) << dir;
    ASSERT_EQ(reply->status, 200) << dir;
    EXPECT_TRUE(reply->header("content-type").starts_with("application/json"));
    const auto parsed = nlohmann::json::parse(reply->body);
    EXPECT_EQ(parsed.get<std::set<std::string>>(), names) << dir;
  }
  // An empty folder is an empty list, while a missing one, or a file in its place, is a 404, so a
  // caller can tell them apart.
  EXPECT_EQ(Query("/listdir/Empty")->body, "[]");
  EXPECT_EQ(Query("/listdir/Missing")->status, 404);
  EXPECT_EQ(Query("/listdir/Listed/a.png")->status, 404);
  // The folder is still on disk; with no project open there is nothing for the route to look in.
  OpenProject("");
  EXPECT_EQ(Query("/listdir/Listed")->status, 404);
}

TEST_P(Routes, ProjectFilesAreFoundWhateverTheCaseOfTheirSubFolder) {
  struct Row {
    std::string target;
    int status;
    std::string body;
  };
  // The rows pin the order of the search: the program folder goes first, and a file it lacks is
  // then sought in the open project whatever the case of the sub-folder. The last row finds a file
  // of zero bytes and treats it as not there.
  const Row rows[] = {
      {"/images/photo.png", 200, "PHOTO"},
      {"/Images/photo.png", 200, "PHOTO"},  // the program's Images/ lacks it: the project's images/ has it
      {"/IMAGES/photo.png", 200, "PHOTO"},
      {"/Images/logo.png", 200, "PROGRAM LOGO"},  // the program folder still comes first
      {"/images/logo.png", 200, "PROGRAM LOGO"},  // neither has it so spelt: the program's Images/ answers
      {"/Images/empty.png", 404, ""},
  };
  for (const Row& row : rows) {
    const auto reply = Send(Get(row.target));
    ASSERT_TRUE(reply) << row.target;
    EXPECT_EQ(reply->status, row.status) << row.target;
    // For the 404 row this also demands an empty body.
    EXPECT_EQ(reply->body, row.body) << row.target;
  }
}

TEST_P(Routes, LoaderAndAbsoluteFilesAreServedWhole) {
  const auto loader = Send(Get("/loader/quorlin_loader"));
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader->status, 200);
  EXPECT_EQ(loader->body, "LOADER BYTES");
  EXPECT_EQ(Send(Get("/loader/missing"))->status, 404);

  Write(root_ + "/media folder/song.mp3", "MP3 BYTES");
  for (const std::string& target : {"/ext:/" + root_ + "/media%20folder/song.mp3",
                                    "/ext:/%2F" + root_.substr(1) + "%2Fmedia%20folder%2Fsong.mp3"}) {
    const auto reply = Send(Get(target));
    ASSERT_TRUE(reply) << target;
    EXPECT_EQ(reply->status, 200) << target;
    EXPECT_EQ(reply->body, "MP3 BYTES") << target;
    EXPECT_TRUE(reply->header("content-type").starts_with("audio/")) << target;
  }
  EXPECT_EQ(Send(Get("/ext:/" + root_ + "/nothing.png"))->status, 404);
  // HEAD answers as GET does, without the body.
  const auto head = Fetch(Get("/ext:/" + root_ + "/media%20folder/song.mp3", "", "HEAD"), true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  // "MP3 BYTES" is 9 bytes long: HEAD gives the length that GET would send.
  EXPECT_EQ(head->header("content-length"), "9");
  EXPECT_TRUE(head->header("content-type").starts_with("audio/"));
  EXPECT_EQ(head->body, "");
  EXPECT_EQ(Fetch(Get("/ext:/" + root_ + "/nothing.png", "", "HEAD"), true)->status, 404);
}

TEST_P(Routes, PatchLoaderIconAnswersThePatchedLoaderOrTheIconPatchErrors) {
  struct Row {
    std::string query;
    int status;
  };
  // A one-image icon: head, one directory entry (16 x 16, 32 bits, 4 bytes at offset 22), the image.
  const std::string ico = std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\4\0\0\0\x16\0\0\0", 22) + "PIXS";
  // 26 bytes in all: 6 of head, 16 of directory entry and 4 of image, which is why the image
  // starts at offset 22. The same 26 bytes are expected back at the end of the test.
  Write(root_ + "/app.ico", ico);
  Write(root_ + "/bad.ico", "ICON");
  // 403 refuses the path itself, when it is absent, empty or relative with a folder in it. 404
  // means that a permitted path leads to no file, and 422 that the file was read but is no icon.
  const Row rows[] = {
      {"", 403},
      {"iconpath=", 403},
      {"iconpath=sub/relative.ico", 403},
      {"iconpath=bare.ico", 404},  // a bare name is looked for in the compiler's folder: none here
      {"iconpath=" + root_ + "/missing.ico", 404},
      {"iconpath=" + root_ + "/bad.ico", 422},
  };
  for (const Row& row : rows) {
    const auto reply = Query("/patchloadericon?" + row.query);
    ASSERT_TRUE(reply) << row.query;
    EXPECT_EQ(reply->status, row.status) << row.query;
    if (row.status != 403) {
      EXPECT_FALSE(reply->body.empty()) << row.query;  // the page shows the message
    }
  }

  // The template followed by the icon's resources: the payload will follow them.
  const std::string loader = "LOADER BYTES";
  const auto patched = Query("/patchloadericon?iconpath=" + root_ + "/app.ico");
  ASSERT_TRUE(patched);
  ASSERT_EQ(patched->status, 200);
  ASSERT_EQ(patched->body.substr(0, loader.size()), loader);
  // The template is 12 bytes long, so the resource block is read from offset 12 on. The view
  // points into the reply's body, and the reply must outlive it.
  const auto resources = common::ReadResourceBlock(std::string_view(patched->body).substr(loader.size()));
  ASSERT_TRUE(resources);
  const auto files = common::IconFilesFromResources(*resources);
  ASSERT_EQ(files.size(), 1u);
  // The icon rebuilt from the resources equals the source byte for byte, so neither the directory
  // entry nor the image was changed on the way.
  EXPECT_EQ(files[0], ico);
  EXPECT_EQ(Read(program_ + "loader/quorlin_loader"), loader);  // the template is never changed
}

// ---------------------------------------------------------------------------------------------
// The standalone program and its assets

// Every byte that is not a letter or digit as %XX, as encodeURIComponent does for these texts.
std::string Encode(const std::string& text) {
  // Gives one hex digit per half byte: "/" is 0x2F, its high half 2 and its low half 15, so it
  // becomes %2F. "-", "_" and "." pass unchanged too, which means that ".." comes out as it went
  // in.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a byte above 127 held in a signed char would be negative, outside what
  // isalnum accepts and a wrong index into kHex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

TEST_P(Routes, SaveExeWritesAProgramAndItsAssetsBesideIt) {
  EXPECT_EQ(Upload("/saveasset/early.js", "x")->status, 403);  // no program written in this run yet

  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  // Two requests go out together on one connection. The first is refused for want of a path, and
  // its body must still be taken off the connection; otherwise "NO PATH YET" would be read as the
  // start of the second request.
  client.send(Post("/saveexe", "NO PATH YET", kTokenLine) + Get("/pexists/Demo"));
  const auto without_path = client.read();
  ASSERT_TRUE(without_path);
  EXPECT_EQ(without_path->status, 400);
  EXPECT_EQ(client.read()->body, "true");  // the unread body did not become a request

  const std::string program = root_ + "/dist dir/My App";
  const auto written = Upload("/saveexe?path=" + Encode(program), "PROGRAM V1");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->status, 200);
  EXPECT_EQ(written->body, "ok");
  EXPECT_EQ(Read(program), "PROGRAM V1");
  struct stat info {};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  // The mask keeps the permission bits together with setuid, setgid and sticky, so the program
  // must be executable and have none of those three set.
  EXPECT_EQ(info.st_mode & 07777, 0755u);

  // An asset names no folder of its own: it goes below the folder of the program written last.
  ASSERT_EQ(Upload("/saveasset/Libraries/tailwind.min.js", "LIB")->status, 200);
  EXPECT_EQ(Read(root_ + "/dist dir/Libraries/tailwind.min.js"), "LIB");
  // Both folders were noted before anything was written there: a crash would leave nothing for good.
  EXPECT_EQ(Read(root_ + "/data/upload-folders"), root_ + "/dist dir/" + '\0' + root_ + "/dist dir/Libraries/" + '\0');

  // Without a path the remembered one is used again; the save dialog may have chosen another since.
  ASSERT_EQ(Upload("/saveexe", "PROGRAM V2")->status, 200);
  EXPECT_EQ(Read(program), "PROGRAM V2");
  // Sets the remembered path directly, as a choice made outside the request would. The next
  // saveexe without a path must follow it, and the asset after that must follow the program into
  // chosen/.
  HostState().set_standalone_save_path(root_ + "/chosen/App2");
  ASSERT_EQ(Upload("/saveexe", "PROGRAM 2")->status, 200);
  EXPECT_EQ(Read(root_ + "/chosen/App2"), "PROGRAM 2");
  ASSERT_EQ(Upload("/saveasset/data.bin", "DATA")->status, 200);
  EXPECT_EQ(Read(root_ + "/chosen/data.bin"), "DATA");

  // A path that names an existing folder must be refused without replacing or emptying that
  // folder.
  fs::create_directories(root_ + "/chosen/Folder");
  const auto onto_folder = Upload("/saveexe?path=" + Encode(root_ + "/chosen/Folder"), "X");
  ASSERT_TRUE(onto_folder);
  EXPECT_GE(onto_folder->status, 400);
  EXPECT_TRUE(fs::is_directory(root_ + "/chosen/Folder"));
  EXPECT_EQ(LeftoverTemporaryFiles(), 0);
}

TEST_P(Routes, AutorunStartsTheWrittenProgramItselfWithoutAShell) {
  // Every shell sign a path can hold: a shell would run the "touch" or trip over the quotes.
  const std::string folder = root_ + "/run dir $(touch sub)";
  // This is one file name, since it holds no slash. Each command in it, and the one in the
  // folder's name, would create a file of its own if a shell ever read the path: sub, pwned or
  // tick.
  const std::string program = folder + "/it's a \"program\"; touch pwned & `touch tick`";
  // For a script started through its first line, $0 is the path it was executed by. Writing that
  // below $PWD proves two things at once: the path arrived unsplit, and the working folder is the
  // program's own. printf adds no line break, so the text can be compared as it is.
  const std::string script = "#!/bin/sh\nprintf '%s' \"$0\" > \"$PWD/started\"\n";
  ASSERT_EQ(Upload("/saveexe?path=" + Encode(program) + "&autorun=1", script)->status, 200);

  const std::string marker = folder + "/started";
  // The program runs on its own after the reply, so the test polls for up to five seconds. It
  // waits for content and not for existence, because the shell creates the file empty before
  // printf fills it.
  for (int waited = 0; waited < 5000 && Read(marker).empty(); waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Read(marker), program);  // started by its own path, in its own folder
  for (const auto& entry : fs::recursive_directory_iterator(root_))
    EXPECT_TRUE(entry.path().filename() != "pwned" && entry.path().filename() != "tick" &&
                entry.path().filename() != "sub")
        << entry.path();
  // The program is nobody's child here: nothing is left to reap.
  int status = 0;
  // The answer is -1 with ECHILD only when this process has no child at all. A child still running
  // would give 0 and a finished one its process id. Tests that fork must reap their own child, or
  // it would be counted here.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  // "autorun=1" alone starts the remembered program once it is written again.
  fs::remove(marker);
  // The old marker was removed first, so its return can only come from this second start.
  ASSERT_EQ(Upload("/saveexe?autorun=1", script)->status, 200);
  for (int waited = 0; waited < 5000 && Read(marker).empty(); waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Read(marker), program);
}

TEST_P(Routes, TheProgramStartsWithItsLastFileWhenThatCarriesTheStart) {
  // The program says whether its file was there when it started.
  const std::string folder = root_ + "/with files";
  const std::string program = folder + "/App";
  const std::string script =
      "#!/bin/sh\n[ -f \"$PWD/Libraries/lib.js\" ] && printf yes > started || printf no > started\n";
  // Saved without autorun, because the program needs lib.js beside it and that file is still to
  // come.
  ASSERT_EQ(Upload("/saveexe?path=" + Encode(program), script)->status, 200);
  ASSERT_EQ(Upload("/saveasset/images/a.png", "PNG")->status, 200);
  EXPECT_FALSE(fs::exists(folder + "/started"));
  // The start travels with the last file and must wait until that file is in place: a start before
  // the write would make the script report "no".
  ASSERT_EQ(Upload("/saveasset/Libraries/lib.js?autorun=1", "LIB")->status, 200);
  for (int waited = 0; waited < 5000 && Read(folder + "/started").empty(); waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Read(folder + "/started"), "yes");
}

TEST_P(Routes, ARunningProgramIsLockedAndKeepsRunningUntouched) {
  const std::string program = root_ + "/running/App";
  fs::create_directories(root_ + "/running");
  // A real binary is needed: while a script runs, the system holds its interpreter busy and not
  // the script's own file.
  fs::copy_file("/bin/sleep", program);
  const pid_t child = ::fork();
  // The server's thread lives in this process and does not exist in the child, so the child does
  // nothing but exec. If that fails, _exit leaves without running the test's clean-up a second
  // time.
  if (child == 0) {
    ::execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  // Until the child has become the program.
  for (int waited = 0; waited < 5000; waited += 10) {
    // Until exec has happened the link names the test binary, and an upload sent then would meet a
    // file that is not yet in use. A failed read gives an empty path and the loop goes on. The
    // link shows a resolved path, so a root reached through a link would cost the full five
    // seconds.
    std::error_code error;
    if (fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error) == fs::path(program)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string before = Read(program);
  const auto locked = Upload("/saveexe?path=" + Encode(program), "NEW PROGRAM");
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->status, 409);
  EXPECT_EQ(locked->body, "locked");
  EXPECT_EQ(Read(program), before);
  ::kill(child, SIGKILL);
  // Killing only requests the end. Waiting makes sure that the process has let go of its file
  // before the next upload, and leaves no finished child behind for other tests.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(Upload("/saveexe?path=" + Encode(program), "NEW PROGRAM")->status, 200);
  EXPECT_EQ(Read(program), "NEW PROGRAM");
}

// A program of the user's running from `path` (a copy of sleep) until the object ends.
class RunningProgram {
public:
  // Returns once the child runs as the program, or after five seconds without that, so an upload
  // sent afterwards finds the file in use. If fork fails, the wait is skipped and the destructor
  // has nothing to end.
  explicit RunningProgram(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(path.c_str(), path.c_str(), "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int waited = 0; pid_ > 0 && waited < 5000; waited += 10) {
      std::error_code error;
      if (fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe", error) == fs::path(path)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~RunningProgram() {
    // This check matters beyond tidiness: with pid_ at -1, kill would signal every process this
    // user is allowed to signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

private:
  pid_t pid_ = -1;
};

// A small file system that is full, mounted at `path` while the object lives; none where the
// system does not let this user mount one.
class FullDisk {
public:
  // The disk has 256 KiB and the filler takes 200, which leaves at most 56: room for a program of
  // a few bytes, none for the 6 MiB body of the test. The path goes into a shell command within
  // single quotes and must not contain one itself.
  explicit FullDisk(const std::string& path) : path_(path) {
    fs::create_directories(path);
    // Without root rights, or when mount fails, the object stays unmounted and the caller has to
    // ask mounted() before relying on a full disk.
    if (::geteuid() != 0 || std::system(("mount -t tmpfs -o size=256k none '" + path + "' 2>/dev/null").c_str()) != 0)
      return;
    mounted_ = true;
    // What is left is less than any upload of the tests.
    std::ofstream(path + "/filler", std::ios::binary) << std::string(200 * 1024, 'f');
  }
  ~FullDisk() {
    // Runs when the test body ends, and so before the fixture's TearDown, while the folder still
    // serves as a mount point.
    if (mounted_) [[maybe_unused]]
      int ignored = std::system(("umount '" + path_ + "'").c_str());
  }
  bool mounted() const { return mounted_; }

private:
  std::string path_;
  bool mounted_ = false;
};

// A web view sends a request's whole body before it reads the answer: a failure answered on a
// connection closed under the body reaches the user as a reset ("Load failed"), not as the answer.
TEST_P(Routes, EveryUploadFailureIsAnsweredToAClientThatSendsItsWholeBodyFirst) {
  // 6 MiB, so that a server which refuses early still has much of the body coming in while it
  // answers.
  const std::string body(6u << 20, 'b');
  const std::string program = root_ + "/running/App";
  RunningProgram running(program);
  fs::create_directories(root_ + "/out");
  Write(projects_ + "Demo/plain", "a file where the route needs a folder");
  struct Row {
    const char* what;
    std::string target;
    int status;
    std::string says;  // the answer's text holds this
  };
  // Sends everything before it reads, as the web view does, on a new connection for each row. An
  // ASSERT that fails in here leaves only the lambda, so the rows after it still run.
  const auto ask = [&](const Row& row) {
    RawClient client(port_);
    ASSERT_TRUE(client.connected()) << row.what;
    ASSERT_TRUE(client.send_all(Post(row.target, body, kTokenLine))) << row.what << ": the body was cut off";
    const auto reply = client.read();
    ASSERT_TRUE(reply) << row.what;
    EXPECT_EQ(reply->status, row.status) << row.what;
    EXPECT_NE(reply->body.find(row.says), std::string::npos) << row.what << ": " << reply->body;
  };
  // The first two rows need a run in which no program has been written, so they stand before any
  // successful saveexe. The running program and the file named plain were prepared above for the
  // rows that follow.
  for (const Row& row : {
           Row{"no path chosen yet", "/saveexe", 400, "No path"},
           Row{"an asset before any program", "/saveasset/a.bin", 403, ""},
           Row{"a program that is running", "/saveexe?path=" + Encode(program), 409, "locked"},
           Row{"a folder path without its final slash", "/saveexe?path=" + Encode(root_ + "/out"), 409, "is a folder"},
           Row{"a project file whose folder is a file", "/save/Demo/plain/x.bin", 500, "plain is a file, not a folder"},
       })
    ask(row);
  EXPECT_TRUE(fs::is_directory(root_ + "/out"));
  EXPECT_EQ(Read(projects_ + "Demo/plain"), "a file where the route needs a folder");

  const std::string full_folder = projects_ + "Demo/full";
  FullDisk full(full_folder);
  // The rows above have already run and their failures still count; only the part that needs the
  // full disk is left out.
  if (!full.mounted()) GTEST_SKIP() << "no file system can be mounted here: the full disk is left out";
  // A small program still fits; its asset, a larger one and a project file do not.
  ASSERT_EQ(Upload("/saveexe?path=" + Encode(full_folder + "/App"), "SMALL")->status, 200);
  // The small program was written first so that the asset route points at the full disk: the asset
  // row carries no folder and follows that program.
  for (const Row& row : {
           Row{"an asset onto a full disk", "/saveasset/asset.bin", 507, "No space"},
           Row{"a program onto a full disk", "/saveexe?path=" + Encode(full_folder + "/App"), 507, "No space"},
           Row{"a project file onto a full disk", "/save/Demo/full/data.bin", 507, "No space"},
       })
    ask(row);
  // A replacement that failed for lack of room must leave the earlier program whole, which rules
  // out emptying the target before the new bytes are stored.
  EXPECT_EQ(Read(full_folder + "/App"), "SMALL");
  EXPECT_EQ(LeftoverTemporaryFiles(), 0);
}

// A save that could not be written says why in words that name the place, never in sizes.
TEST(SaveRefusal, NamesWhatStoodInTheWay) {
  // The process id keeps runs at the same time out of each other's folder. This test calls the
  // text function directly and needs no server.
  const std::string root = ::testing::TempDir() + "save-refusal-" + std::to_string(::getpid());
  fs::create_directories(root + "/Demo/page.html");
  std::ofstream(root + "/plain") << "a file";
  struct Row {
    const char* what;
    std::string folder, target;
    int error_number;
    std::string says;
  };
  // The error numbers are handed in, yet the text also depends on what is on disk. For plain/sub/
  // the message must name plain, the part of the path that really is a file, and not the sub below
  // it. An error number of 0 leaves out the system's words in brackets.
  for (const Row& row : {
           Row{"the target is a folder", root + "/Demo/", root + "/Demo/page.html", EISDIR,
               root + "/Demo/page.html is a folder"},
           Row{"the folder is a file", root + "/plain/", root + "/plain/x.bin", ENOTDIR,
               root + "/plain is a file, not a folder: " + root + "/plain/x.bin was not written."},
           Row{"a file higher up the folder's path", root + "/plain/sub/", root + "/plain/sub/x.bin", ENOTDIR,
               root + "/plain is a file, not a folder"},
           Row{"a folder that takes no file", root + "/Demo/", root + "/Demo/x.html", EPERM,
               "The folder " + root + "/Demo cannot be written (" + std::generic_category().message(EPERM) +
                   "): " + root + "/Demo/x.html was not written."},
           Row{"no error number", root + "/Demo/", root + "/Demo/x.html", 0,
               "The folder " + root + "/Demo cannot be written: "},
       }) {
    const std::string text = SaveRefusalText(row.folder, row.target, row.error_number);
    EXPECT_NE(text.find(row.says), std::string::npos) << row.what << ": " << text;
    EXPECT_EQ(text.find(" | "), std::string::npos) << row.what << ": " << text;
  }
  // The rows use only EXPECT, so a row that fails does not keep the folder from being removed.
  fs::remove_all(root);
}

// ---------------------------------------------------------------------------------------------
// Traversal: every path-taking route, every way out of its folder.

TEST_P(Routes, NoPathLeadsOutOfItsFolder) {
  // Links that lead out of each folder, and what lies behind them.
  const std::string outside = root_ + "/outside/";
  // Behind the links lie files with the names that routes derive from a project's name. A route
  // that followed a link would therefore find content and answer with it; without these files a
  // 404 could just mean that nothing was there.
  Write(outside + "Linked.qui", "SECRET");
  Write(outside + "Linked/Linked.qui", "SECRET");
  Write(outside + "Linked.pb", "SECRET");
  Write(outside + ".thumbnail.png", "SECRET");
  fs::create_directory_symlink(outside, projects_ + "Linked");
  fs::create_directory_symlink(outside, projects_ + "Demo/out");
  fs::create_directory_symlink(outside, program_ + "linkout");
  fs::create_directory_symlink(outside, temp_ + "linkout");
  fs::create_symlink(outside + "secret.txt", program_ + "loader/out");
  // Without a written program every saveasset row would be refused with 403 before its path was
  // looked at, and the link in dist/ would never be tried.
  ASSERT_EQ(Upload("/saveexe?path=" + Encode(root_ + "/dist/app"), "PROGRAM")->status, 200);
  fs::create_directory_symlink(outside, root_ + "/dist/link");
  const std::string root_rel = Encode(root_.substr(1));  // the root without its leading "/", encoded

  // Each way out comes in several spellings: plain dots, %2e, a backslash as %5C, a whole absolute
  // path within one segment, and a link. The zero byte is there because a C call would stop at it
  // and act on "a" where the request said a%00b.
  const std::vector<std::pair<std::string, std::string>> posts = {
      // save/, the document
      {"save: parent", "/save/.."},
      {"save: encoded parent", "/save/%2e%2e"},
      {"save: dot", "/save/."},
      {"save: encoded slash", "/save/a%2Fb"},
      {"save: backslash", "/save/a%5Cb"},
      {"save: absolute", "/save/%2F" + root_rel + "%2Foutside%2Fx"},
      {"save: NUL", "/save/a%00b"},
      {"save: empty", "/save/"},
      // save/, a project file
      {"save file: parent", "/save/Demo/../../x.txt"},
      {"save file: encoded parent", "/save/Demo/%2e%2e/%2e%2e/x.txt"},
      {"save file: backslash parent", "/save/Demo/..%5C..%5Cx.txt"},
      {"save file: absolute", "/save/Demo/%2F" + root_rel + "%2Foutside%2Fx.txt"},
      {"save file: NUL", "/save/Demo/a%00b.txt"},
      {"save file: parent as project", "/save/..%2Fx/y.txt"},
      {"save file: linked project", "/save/Linked/x.txt"},
      {"save file: link inside", "/save/Demo/out/x.txt"},
      {"save file: empty", "/save/Demo/"},
      // saveasset/
      {"saveasset: parent", "/saveasset/../x"},
      {"saveasset: encoded parent", "/saveasset/%2e%2e/x"},
      {"saveasset: backslash parent", "/saveasset/..%5Cx"},
      {"saveasset: absolute", "/saveasset/%2F" + root_rel + "%2Fx"},
      {"saveasset: NUL", "/saveasset/a%00b"},
      {"saveasset: link", "/saveasset/link/x.txt"},
      {"saveasset: empty", "/saveasset/"},
      // rename/
      {"rename: to parent", "/rename/Demo/.."},
      {"rename: from parent", "/rename/../Demo2"},
      {"rename: encoded parent", "/rename/Demo/%2e%2e"},
      {"rename: encoded slash", "/rename/Demo/a%2Fb"},
      {"rename: out by steps", "/rename/Demo/..%2F..%2Fescaped"},
      {"rename: absolute", "/rename/Demo/%2F" + root_rel + "%2Fescaped"},
      {"rename: NUL", "/rename/Demo/a%00b"},
      {"rename: backslash", "/rename/Demo/a%5Cb"},
      {"rename: linked project", "/rename/Linked/Moved"},
      // saveexe's own path
      {"saveexe: relative", "/saveexe?path=relative%2Fapp"},
      {"saveexe: parent", "/saveexe?path=%2F" + root_rel + "%2Fdist%2F..%2Fapp2"},
      {"saveexe: NUL", "/saveexe?path=%2F" + root_rel + "%2Fdist%2Fa%00b"},
      {"saveexe: folder", "/saveexe?path=%2F" + root_rel + "%2Fdist%2F"},
  };
  // Here the zero byte would turn a refusal into a hit: photo.png%00 ends as the existing
  // photo.png, and secret.txt%00.png looks like a picture but opens the text. The ext rows test
  // the form of the path only, since that route serves absolute paths by design.
  const std::vector<std::pair<std::string, std::string>> gets = {
      {"pexists: parent", "/pexists/.."},
      {"pexists: encoded parent", "/pexists/%2e%2e"},
      {"pexists: absolute", "/pexists/%2F" + root_rel},
      {"pexists: NUL", "/pexists/Demo%00"},
      {"pexists: link", "/pexists/Linked"},
      {"pbexists: parent", "/pbexists/.."},
      {"pbexists: link", "/pbexists/Linked"},
      {"fileexists: parent", "/fileexists/Demo/../../outside/secret.txt"},
      {"fileexists: encoded parent", "/fileexists/Demo/%2e%2e/%2e%2e/outside/secret.txt"},
      {"fileexists: parent as project", "/fileexists/..%2Foutside/secret.txt"},
      {"fileexists: linked project", "/fileexists/Linked/secret.txt"},
      {"fileexists: link inside", "/fileexists/Demo/out/secret.txt"},
      {"fileexists: absolute", "/fileexists/Demo/%2F" + root_rel + "%2Foutside%2Fsecret.txt"},
      {"fileexists: NUL", "/fileexists/Demo/images/photo.png%00"},
      {"fileexists: backslash parent", "/fileexists/Demo/..%5C..%5Coutside%5Csecret.txt"},
      {"thumb: parent", "/thumb/.."},
      {"thumb: link", "/thumb/Linked"},
      {"thumb: encoded parent", "/thumb/%2e%2e%2Foutside"},
      {"listdir: parent", "/listdir/.."},
      {"listdir: encoded parent", "/listdir/%2e%2e"},
      {"listdir: link", "/listdir/out"},
      {"listdir: absolute", "/listdir/%2F" + root_rel},
      {"listdir: NUL", "/listdir/images%00"},
      {"listdir: backslash parent", "/listdir/..%5C.."},
      {"loader: encoded parent", "/loader/%2e%2e%2Fsecret.txt"},
      {"loader: link", "/loader/out"},
      {"loader: NUL", "/loader/quorlin_loader%00"},
      {"loader: backslash", "/loader/..%5Cquorlin_loader"},
      {"ext: parent", "/ext:/" + root_ + "/program/../outside/secret.txt"},
      {"ext: encoded parent", "/ext:/" + root_ + "/program/%2e%2e/outside/secret.txt"},
      {"ext: NUL", "/ext:/" + root_ + "/outside/secret.txt%00.png"},
      {"ext: backslash parent", "/ext:/" + root_ + "/program%5C..%5Coutside%5Csecret.txt"},
      {"file: project link", "/out/secret.txt"},
      {"file: program link", "/linkout/secret.txt"},
      {"file: temporary link", "/tmp/linkout/secret.txt"},
      {"patchloadericon: relative", "/patchloadericon?iconpath=..%2Fx.ico"},
      {"patchloadericon: parent", "/patchloadericon?iconpath=%2Fa%2F..%2Fb.ico"},
      {"patchloadericon: NUL", "/patchloadericon?iconpath=%2Fa%00b"},
  };

  // Maps each path below the root to its kind, and a file also to its content, so a new, removed
  // or altered entry shows up in the comparison. The outside folder is below the root and is
  // covered too. Links are asked for first because is_regular_file follows them.
  const auto snapshot = [this] {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator(); ++it)
      entries[it->path().string()] = it->is_symlink()        ? "link"
                                     : it->is_regular_file() ? "file:" + Read(it->path())
                                                             : "folder";
    return entries;
  };
  // Taken after the links and the program are in place; anything the test itself creates after
  // this point would count as a change made by a route.
  const auto before = snapshot();
  const auto check = [](const std::string& why, const std::optional<Reply>& reply) {
    ASSERT_TRUE(reply) << why;
    // A refusal is any status outside 2xx, or a body of exactly "false", since fileexists/ says no
    // with 200. A 404 passes and so does 200 with "false", but 200 with "[]" fails.
    EXPECT_FALSE(reply->status / 100 == 2 && reply->body != "false")
        << why << ": " << reply->status << " " << reply->body;
    EXPECT_EQ(reply->body.find("SECRET"), std::string::npos) << why;
  };
  for (const auto& [why, target] : posts) check(why, Upload(target, "PAYLOAD"));
  // Sent with the token, as the posts are, so that a missing token cannot be what causes the
  // refusal.
  for (const auto& [why, target] : gets) check(why, Query(target));
  // Now the open project is itself a link to the outside, so even a plain name without any dots
  // would lead out. This comes last because it changes where listdir/ and plain file requests
  // look.
  OpenProject("Linked");
  check("listdir: linked project", Query("/listdir/"));
  check("file: linked project", Send(Get("/secret.txt")));
  // One comparison after all requests: it shows that something was written, while the messages
  // above tell which request was answered wrongly.
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
