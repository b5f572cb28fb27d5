// The layout of the native code, read from the sources themselves: every quoted include names its
// path from the repository root, the editor host's folders include one another in one direction only,
// and the loader links nothing of the editor host.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = QUORLIN_SOURCE_DIR;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The quoted includes of a source file, as written.
std::vector<std::string> QuotedIncludes(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') continue;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
    const size_t open = line.find('"', at + 7);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close != std::string::npos && line.find_first_not_of(" \t", at + 7) == open)
      found.push_back(line.substr(open + 1, close - open - 1));
  }
  return found;
}

// The C and C++ files below `folder` (a path from the repository root), by their path from the root.
std::vector<std::string> SourceFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp" || extension == ".c"))
      files.push_back(entry.path().lexically_relative(kSource).generic_string());
  }
  return files;
}

std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().generic_string(); }

// Folder -> the folders it includes from, each with one include that makes the step.
using FolderGraph = std::map<std::string, std::map<std::string, std::string>>;

// A loop of folders ("a -> b -> a", each step with its include), or "" when there is none.
std::string FindLoop(const FolderGraph& graph) {
  std::map<std::string, int> state;  // 0 unseen, 1 on the current path, 2 done
  std::vector<std::string> path;
  std::string loop;
  const auto visit = [&](const auto& self, const std::string& folder) -> bool {
    state[folder] = 1;
    path.push_back(folder);
    const auto it = graph.find(folder);
    if (it != graph.end()) {
      for (const auto& [next, include] : it->second) {
        if (state[next] == 1) {
          size_t from = 0;
          while (path[from] != next) ++from;
          for (size_t i = from; i < path.size(); ++i) {
            const std::string& to = i + 1 < path.size() ? path[i + 1] : next;
            loop += path[i] + " -> " + to + " (" + graph.at(path[i]).at(to) + ")\n";
          }
          return true;
        }
        if (state[next] == 0 && self(self, next)) return true;
      }
    }
    path.pop_back();
    state[folder] = 2;
    return false;
  };
  for (const auto& [folder, steps] : graph)
    if (state[folder] == 0 && visit(visit, folder)) return loop;
  return {};
}

FolderGraph HostFolderGraph() {
  FolderGraph graph;
  for (const std::string& file : SourceFiles("host")) {
    for (const std::string& include : QuotedIncludes(ReadAll(kSource / file))) {
      if (!include.starts_with("host/")) continue;
      const std::string from = FolderOf(file);
      const std::string to = FolderOf(include);
      if (from != to) graph[from].emplace(to, file + " includes " + include);
    }
  }
  return graph;
}

TEST(Layout, EveryQuotedIncludeNamesItsPathFromTheRepositoryRoot) {
  std::string wrong;
  for (const char* folder : {"runtime", "common", "host", "Loader", "fuzz", "bench"})
    for (const std::string& file : SourceFiles(folder))
      for (const std::string& include : QuotedIncludes(ReadAll(kSource / file)))
        if (!fs::is_regular_file(kSource / include)) wrong += file + ": \"" + include + "\"\n";
  EXPECT_EQ(wrong, "");
}

TEST(Layout, TheLoopFinderFindsALoopAndOnlyALoop) {
  FolderGraph graph;
  graph["host/b"]["host/a"] = "b.cpp includes host/a/a.h";
  graph["host/c"]["host/b"] = "c.cpp includes host/b/b.h";
  EXPECT_EQ(FindLoop(graph), "");
  graph["host/a"]["host/c"] = "a.cpp includes host/c/c.h";
  EXPECT_EQ(FindLoop(graph),
            "host/a -> host/c (a.cpp includes host/c/c.h)\n"
            "host/c -> host/b (c.cpp includes host/b/b.h)\n"
            "host/b -> host/a (b.cpp includes host/a/a.h)\n");
}

TEST(Layout, NoHostFolderIncludesFromAFolderThatIncludesFromIt) {
  const FolderGraph graph = HostFolderGraph();
  // The check reads what it should: the program includes from the folders below it.
  ASSERT_TRUE(graph.contains("host"));
  ASSERT_TRUE(graph.at("host").contains("host/bridge"));
  EXPECT_EQ(FindLoop(graph), "");
}

TEST(Layout, TheLoaderLinksNothingOfTheEditorHost) {
  std::istringstream lines(ReadAll(kSource / "Loader/CMakeLists.txt"));
  std::string named;
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(0, line.find('#'));
    for (size_t at = line.find("host_"); at != std::string::npos; at = line.find("host_", at + 1)) {
      const bool starts_word =
          at == 0 || !(std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_');
      if (starts_word) named += line + "\n";
    }
  }
  EXPECT_EQ(named, "");
}

}  // namespace
