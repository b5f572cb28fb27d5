/*
 * Exercises the registry store, which keeps keys, names and string values in one JSON file, and
 * the search for the compiler's folder. The store tests write through one object and often read
 * through another on the same path, so the file is the shared state. They cover key spelling,
 * deletion, file mode, two writing threads and a damaged file; the host's own functions are then
 * checked against the store's default place. The locator test runs its candidates from a table
 * over a temporary folder tree.
 */
#include "host/core/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "host/commands/compiler_locator.h"
#include "host/core/support.h"
#include "host/tests/temp_home.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const RegistryStore& store, const std::string& key, const std::string& name) {
  return store.read(key, name);
}

// Gives the permission bits, including set-id and sticky, or -1 when the file cannot be examined,
// a value no real mode has.
int Mode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

}  // namespace

TEST(RegistryStore, KeyPathsWithAndWithoutSeparatorsNameTheSameKey) {
  // Slashes count as backslashes, doubled separators collapse, and those at either end fall away;
  // a path of separators alone becomes the empty path.
  const std::pair<const char*, const char*> cases[] = {
      {"Software\\Quorlin", "Software\\Quorlin"},
      {"\\Software\\Quorlin\\", "Software\\Quorlin"},
      {"/Software/Quorlin/", "Software\\Quorlin"},
      {"Software\\\\Quorlin", "Software\\Quorlin"},
      {"\\", ""},
      {"", ""},
  };
  for (const auto& [path, normal] : cases) EXPECT_EQ(NormalizeRegistryKeyPath(path), normal) << path;

  TempHome home;
  RegistryStore store(home.path("store.json"));
  // The value holds quotes, a backslash and a newline, which must survive the JSON file unchanged.
  ASSERT_TRUE(store.write("\\Software\\Quorlin\\", "LastProject", "it's \"mine\"\\\n"));
  EXPECT_EQ(Read(store, "Software\\Quorlin", "LastProject"), "it's \"mine\"\\\n");
  EXPECT_EQ(Read(store, "Software/Quorlin", "LastProject"), "it's \"mine\"\\\n");
  // A new store on the same path, so this value comes from the file.
  EXPECT_EQ(Read(RegistryStore(home.path("store.json")), "Software\\Quorlin\\", "LastProject"), "it's \"mine\"\\\n");
}

TEST(RegistryStore, ValuesRoundTripAndDeletingAKeyTakesWhatIsBelowIt) {
  TempHome home;
  RegistryStore store(home.path("config/quorlin/registry.json"));  // the folder is made on the first write
  // The empty name is a value of its own under the key, separate from Name.
  ASSERT_TRUE(store.write("Software\\Quorlin", "", "default"));
  ASSERT_TRUE(store.write("Software\\Quorlin", "Name", "first"));
  ASSERT_TRUE(store.write("Software\\Quorlin", "Name", "second"));
  ASSERT_TRUE(store.write("Software\\Quorlin\\Assistant", "Key", "secret"));
  // Begins with the same letters as the key deleted below. Matching by plain prefix, without the
  // separator, would delete it too.
  ASSERT_TRUE(store.write("Software\\Quorlin2", "Name", "sibling"));
  EXPECT_EQ(Read(store, "Software\\Quorlin", ""), "default");
  EXPECT_EQ(Read(store, "Software\\Quorlin", "Name"), "second");
  // A missing name and a missing key both read as an empty string, so read alone cannot tell them
  // from a stored empty value.
  EXPECT_EQ(Read(store, "Software\\Quorlin", "Missing"), "");
  EXPECT_EQ(Read(store, "Software\\Missing", "Name"), "");

  ASSERT_TRUE(store.remove_key("\\Software\\Quorlin\\"));
  EXPECT_EQ(Read(store, "Software\\Quorlin", "Name"), "");
  EXPECT_EQ(Read(store, "Software\\Quorlin\\Assistant", "Key"), "");
  EXPECT_EQ(Read(store, "Software\\Quorlin2", "Name"), "sibling");

  // A missing key: nothing changes, not even the file's bytes.
  const std::string before = TempHome::read(store.path());
  EXPECT_TRUE(store.remove_key("Software\\Nowhere"));
  EXPECT_EQ(TempHome::read(store.path()), before);
  // An empty path names no key: the whole store is never removed.
  EXPECT_FALSE(store.remove_key("\\"));
  EXPECT_EQ(Read(store, "Software\\Quorlin2", "Name"), "sibling");
}

TEST(RegistryStore, TheFileIsPrivateAndReplacedWhole) {
  TempHome home;
  const std::string path = home.write("config/quorlin/registry.json", "{}");
  // Starts from a file others can read, so the 0600 below must come from the write and not from
  // the old file's mode.
  fs::permissions(path, fs::perms(0644));
  RegistryStore store(path);
  ASSERT_TRUE(store.write("Software\\Quorlin\\Assistant", "Key", "secret"));
  EXPECT_EQ(Mode(path), 0600);
  // Written through a temporary file renamed into place: nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1);
}

// Two threads write at once (the import's worker remembers the last project while the UI thread
// writes its own values), with reads in between: every value of both is there at the end.
TEST(RegistryStore, WritersOnTwoThreadsLoseNoValue) {
  TempHome home;
  const std::string path = home.path("config/quorlin/registry.json");
  const auto writer = [&](const std::string& key) {
    // Each thread has its own store object, so whatever keeps the writes apart must work across
    // objects on one path. As the file is replaced whole, two overlapping writes would otherwise
    // each start from the same old content, and the later one would drop the other's value.
    RegistryStore store(path);
    for (int i = 0; i < 40; ++i) {
      EXPECT_TRUE(store.write(key, "v" + std::to_string(i), std::to_string(i)));
      EXPECT_EQ(store.read(key, "v" + std::to_string(i)), std::to_string(i));
    }
  };
  std::thread other(writer, "Software\\Quorlin\\Worker");
  writer("Software\\Quorlin\\Ui");
  // The lambda holds path by reference and the final check needs both writers finished, so the
  // join comes first.
  other.join();
  RegistryStore store(path);
  for (const char* key : {"Software\\Quorlin\\Worker", "Software\\Quorlin\\Ui"})
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Read(store, key, "v" + std::to_string(i)), std::to_string(i)) << key << i;
}

TEST(RegistryStore, ACorruptFileIsKeptAsideReportedAndTheStoreStartsAfresh) {
  TempHome home;
  const std::string path = home.write("config/quorlin/registry.json", "{\"Software\\\\Quorlin\": {\"Last");
  RegistryStore store(path);
  // Reading is enough to find the damage: the file is moved aside here, before any write.
  EXPECT_EQ(Read(store, "Software\\Quorlin", "Last"), "");
  std::string aside;
  // The name's ending is left open, so the copy is found by its prefix.
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
    if (entry.path().filename().string().starts_with("registry.json.corrupt-")) aside = entry.path().string();
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(TempHome::read(aside), "{\"Software\\\\Quorlin\": {\"Last");
  EXPECT_NE(TempHome::read(HostLogPath()).find("kept as " + aside), std::string::npos);

  ASSERT_TRUE(store.write("Software\\Quorlin", "Last", "fresh"));
  EXPECT_EQ(Read(store, "Software\\Quorlin", "Last"), "fresh");
  // The fresh store's write leaves the kept bytes as they were.
  EXPECT_EQ(TempHome::read(aside), "{\"Software\\\\Quorlin\": {\"Last");
}

TEST(RegistryStore, TheHostStoreLivesInTheConfigurationFolderAndMachineKeysReadEmpty) {
  TempHome home;
  RegistryWriteString("Software\\Quorlin", "LastProject", "Demo");
  EXPECT_EQ(RegistryStorePath(), home.path("config/quorlin/registry.json"));
  EXPECT_EQ(RegistryReadValue(RegistryRoot::kCurrentUser, "Software\\Quorlin", "LastProject"), "Demo");
  // The same key and name hold Demo for the current user, so the empty answer comes from the root
  // asked for.
  EXPECT_EQ(RegistryReadValue(RegistryRoot::kLocalMachine, "Software\\Quorlin", "LastProject"), "");
  EXPECT_EQ(RegistryReadValue(RegistryRoot::kClassesRoot, "Software\\Quorlin", "LastProject", true), "");
  // Deletes the parent, which takes Software\Quorlin with it.
  RegistryDeleteKey("Software");
  EXPECT_EQ(RegistryReadValue(RegistryRoot::kCurrentUser, "Software\\Quorlin", "LastProject"), "");
  RegistryDeleteKey("Software\\Missing");  // reports nothing, changes nothing
}

TEST(CompilerLocator, TakesTheFirstCandidateThatHoldsTheCompilerProgram) {
  TempHome home;
  // Any content will do, as long as the file is not empty.
  const auto install = [&](const std::string& folder) { home.write(folder + "/" + kCompilerProgram, "#!/bin/sh\n"); };
  install("env-home");
  install("path-home");
  install("fixed-b");
  home.write("empty-program/" + std::string(kCompilerProgram), "");  // an empty file is no program
  home.write("no-compiler/readme", "x");
  fs::create_directories(home.root() / "bin");
  // The search path leads to a link in bin, while the expected home is path-home: the link is
  // followed to the real program before the folder is derived.
  fs::create_symlink(home.root() / "path-home" / kCompilerProgram, home.root() / "bin" / "pbcompiler");

  // The search path opens with a relative entry, which has to be passed over for the bin folder
  // after it.
  const std::string env = home.path("env-home"), path_var = "relative:" + home.path("bin") + ":/usr/bin";
  // fixed-a is never created, so a search that reaches this list ends at fixed-b.
  const std::vector<std::string> fixed = {home.path("fixed-a") + "/", home.path("fixed-b") + "/"};
  struct Case {
    std::string variable, path;
    std::vector<std::string> fixed;
    std::string found;
  } cases[] = {
      {env, path_var, fixed, home.path("env-home") + "/"},
      {home.path("no-compiler"), path_var, fixed, home.path("path-home") + "/"},  // skipped: no program
      {home.path("empty-program"), "", fixed, home.path("fixed-b") + "/"},
      {"relative/folder", "bin", fixed, home.path("fixed-b") + "/"},  // relative places are not trusted
      {"", "", {home.path("fixed-a")}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocateCompilerHome(CompilerSearch{c.variable, c.path, c.fixed}), c.found)
        << c.variable << " | " << c.path;
}
