// Upload files: the temporary file an upload is written to, and the leftovers a crash leaves, which
// go at the next start and with the next failed upload in their folder, never taking a file that
// is being written or anything that only looks like one.
#include "host/core/upload_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "host/tests/temp_home.h"

namespace fs = std::filesystem;

// The whole name must fit: the prefix with its leading dot, exactly six characters, then the
// suffix at the very end. "a1B2c3" has six and passes, while "a1b2c3d" has seven and is refused,
// as is a name with ".png" after the suffix. This matters because a match can lead to deletion.
TEST(UploadFiles, OnlyTheUploadPatternIsALeftover) {
  const std::pair<const char*, bool> names[] = {
      {".ql-upload-a1B2c3.qltmp", true},
      {".ql-upload-a1b2c3.qltmp.png", false},
      {".ql-upload-.qltmp", false},
      {".ql-upload-a1b2c3d.qltmp", false},
      {"ql-upload-a1b2c3.qltmp", false},
      {".Demo.qui.a1b2c3.qltmp", false},
      {"photo.qltmp", false},
      {"", false},
  };
  for (const auto& [name, leftover] : names) EXPECT_EQ(IsUploadTemporaryName(name), leftover) << name;
}

// Six files are planted and three may go: aaaaaa, bbbbbb and cccccc, at three depths below the
// projects folder. The photo, the file with another pattern and the one outside must survive.
TEST(UploadFiles, LeftoversGoEverywhereBelowTheProjectsFolderButFilesBeingWrittenStay) {
  TempHome home;
  const std::string projects = home.projects();
  home.write("projects/.ql-upload-aaaaaa.qltmp", "crashed document save");
  home.write("projects/Demo/.ql-upload-bbbbbb.qltmp", "crashed");
  home.write("projects/Demo/images/.ql-upload-cccccc.qltmp", "crashed image");
  home.write("projects/Demo/images/photo.png", "PHOTO");
  home.write("projects/Demo/.Demo.qui.dddddd.qltmp", "another writer's temporary file");
  home.write("outside/.ql-upload-eeeeee.qltmp", "not below the projects folder");
  // The link makes the outside folder reachable from inside a project. Following it would delete a
  // file elsewhere and raise the count to 4.
  fs::create_directory_symlink(home.path("outside"), home.path("projects/Demo/link"));
  // The live file's temporary name fits the same pattern as the leftovers, so the name alone
  // cannot save it from the sweep.
  TemporaryFile live;
  ASSERT_TRUE(live.open(projects + "Demo/images/new.png", 0644));
  ASSERT_TRUE(live.write("being written"));

  EXPECT_EQ(RemoveUploadLeftoversBelow(projects), 3u);
  EXPECT_FALSE(fs::exists(home.path("projects/.ql-upload-aaaaaa.qltmp")));
  EXPECT_FALSE(fs::exists(home.path("projects/Demo/images/.ql-upload-cccccc.qltmp")));
  EXPECT_TRUE(fs::exists(home.path("projects/Demo/images/photo.png")));
  EXPECT_TRUE(fs::exists(home.path("projects/Demo/.Demo.qui.dddddd.qltmp")));
  EXPECT_TRUE(fs::exists(home.path("outside/.ql-upload-eeeeee.qltmp")));  // a link is not followed

  // The live file is still there and still becomes the target.
  ASSERT_TRUE(live.commit());
  EXPECT_EQ(TempHome::read(projects + "Demo/images/new.png"), "being written");
  // Nothing is left to count: cccccc went in the first sweep, and commit moved the live file from
  // its temporary name to new.png.
  EXPECT_EQ(RemoveUploadLeftovers(projects + "Demo/images/"), 0u);
}

// The inner block ends the TemporaryFile's life before the folder is checked. Its destructor has
// to remove the half-written file, because commit was never called.
TEST(UploadFiles, AFileNotCommittedLeavesNothingBehind) {
  TempHome home;
  const std::string folder = home.projects();
  {
    TemporaryFile file;
    ASSERT_TRUE(file.open(folder + "doc.qui", 0644));
    ASSERT_TRUE(file.write("half"));
    // The folder comes back with its trailing slash, the form in which the removal functions are
    // given a folder here.
    EXPECT_EQ(file.folder(), folder);
  }
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(UploadFiles, AFileBeingWrittenIsTheUsersAloneAndGetsItsModeWhenWhole) {
  TempHome home;
  const std::string program = home.projects() + "App";
  TemporaryFile file;
  ASSERT_TRUE(file.open(program, 0755));
  ASSERT_TRUE(file.write("PROGRAM"));
  std::string temporary;
  // The fresh projects folder holds a single entry at this point, since the target does not exist
  // before commit. The loop therefore ends with the temporary file's path.
  for (const auto& entry : fs::directory_iterator(home.projects())) temporary = entry.path().string();
  ASSERT_TRUE(IsUploadTemporaryName(fs::path(temporary).filename().string())) << temporary;
  struct stat info {};
  ASSERT_EQ(::stat(temporary.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permissions with the setuid,
  // setgid and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);  // a leftover is no program anyone can start
  ASSERT_TRUE(file.commit());
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// The record lists the folders that uploads were written to, so a later start can look there
// without searching the whole home. The test notes folders, plants leftovers in and around them,
// then runs the clean-up twice.
TEST(UploadFiles, LeftoversInTheNotedFoldersGoAtTheNextStartAndTheNoteWithThem) {
  TempHome home;
  // TempHome makes only the projects folder, so the first note also has to create the folders
  // above the record.
  const std::string record = home.path("data/quorlin/upload-folders");
  const std::string desktop = home.path("Desktop") + "/";
  // A folder name may hold a line break, so the record ends each entry with a zero byte, which no
  // path can contain.
  const std::string odd = home.path("it's a\nnew line") + "/";
  // The second note of the desktop folder still reports success, although it adds no entry.
  // Neither folder exists yet, and noting them works all the same.
  for (const std::string& folder : {desktop, odd, desktop}) EXPECT_TRUE(NoteUploadFolder(record, folder)) << folder;
  // Adding '\0' as a char appends a real zero byte; as a string literal it would add nothing.
  EXPECT_EQ(TempHome::read(record), desktop + '\0' + odd + '\0');  // each folder once
  struct stat info {};
  ASSERT_EQ(::stat(record.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_FALSE(NoteUploadFolder(record, ""));

  home.write("Desktop/.ql-upload-aaaaaa.qltmp", std::string(8 << 20, 'P'));
  home.write("Desktop/App", "an older program");
  home.write("Desktop/Libraries/.ql-upload-bbbbbb.qltmp", "not directly in a noted folder");
  home.write("it's a\nnew line/.ql-upload-cccccc.qltmp", "half");
  home.write("Downloads/.ql-upload-dddddd.qltmp", "a folder nobody noted");

  // The two are aaaaaa and cccccc. A noted folder is searched without its subfolders, so bbbbbb in
  // Libraries stays, and dddddd stays because Downloads was not noted.
  EXPECT_EQ(RemoveLeftoversInNotedFolders(record), 2u);
  EXPECT_FALSE(fs::exists(desktop + ".ql-upload-aaaaaa.qltmp"));
  EXPECT_FALSE(fs::exists(odd + ".ql-upload-cccccc.qltmp"));
  EXPECT_EQ(TempHome::read(desktop + "App"), "an older program");
  EXPECT_TRUE(fs::exists(desktop + "Libraries/.ql-upload-bbbbbb.qltmp"));
  EXPECT_TRUE(fs::exists(home.path("Downloads/.ql-upload-dddddd.qltmp")));
  EXPECT_FALSE(fs::exists(record));
  EXPECT_EQ(RemoveLeftoversInNotedFolders(record), 0u);  // no note: nothing to do
}
