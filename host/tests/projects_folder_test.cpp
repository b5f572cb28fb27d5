/*
 * Checks how a change of the projects folder reaches the settings file and the project paths. One
 * test builds a private home, writes a settings line and moves the folder, comparing the file
 * after each step. The default folder keeps a document inside its project's folder, any other
 * keeps it beside that folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/core/paths.h"
#include "host/core/shared_state.h"
#include "runtime/fs.h"

namespace fs = std::filesystem;

TEST(ProjectsFolder, MovingItRewritesOnlyTheFolderMemberAndKeepsTheLayoutRuleExact) {
  const fs::path home = fs::temp_directory_path() / ("quorlin-projects-folder-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "config" / "quorlin");
  // Set before the first path is asked for, so that the settings file lies in the temporary home.
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  const std::string settings = HostSettingsPath();
  // Parsing and rewriting the numbers would turn 1.50 into 1.5; the comparison at the end catches
  // that.
  const std::string line = R"("x":5,"y":6,"w":900,"h":700,"zoom":1.50,"projectsFolder":"/old/place/"})";
  std::ofstream(settings) << line;

  // Changes the state in memory while the file still names /old/place/, so a needless write below
  // would show.
  HostState().set_projects_folder(DefaultProjectsFolder());
  EXPECT_TRUE(IsDefaultProjectsFolder());
  EXPECT_EQ(ProjectDocumentPath("Demo"), DefaultProjectsFolder() + "Demo/Demo.qui");

  SetProjectsFolder(DefaultProjectsFolder());  // unchanged: nothing written
  EXPECT_EQ(rt_file_read_first_line(settings), line);

  SetProjectsFolder((home / "elsewhere").string());  // a trailing '/' is added
  EXPECT_EQ(ProjectsFolder(), (home / "elsewhere").string() + "/");
  EXPECT_FALSE(IsDefaultProjectsFolder());
  EXPECT_EQ(ProjectDocumentPath("Demo"), ProjectsFolder() + "Demo.qui");
  EXPECT_EQ(ProjectFolderPath("Demo"), ProjectsFolder() + "Demo/");
  EXPECT_EQ(rt_file_read_first_line(settings),
            R"("x":5,"y":6,"w":900,"h":700,"zoom":1.50,"projectsFolder":")" + ProjectsFolder() + R"("})");

  fs::remove_all(home);
}
