/*
 * Drives the page store through its one text entry point: a JSON array of verb, key and, for put,
 * a value goes in, and a JSON object comes out. The tests put, get and remove values through one
 * store and a second store on the same folder, so the files carry the state between them. They
 * also check that refused calls leave those files alone, and how an unwritable folder and a
 * damaged file are reported.
 */
#include "host/core/page_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "host/tests/temp_home.h"

namespace {

using nlohmann::json;

// A braced list such as {"get", "kept"} becomes a JSON array, since its items are not name and
// value pairs. A reply that is not JSON throws here and fails the test.
json Call(const PageStore& store, const json& args) { return json::parse(store.handle(args.dump())); }

}  // namespace

TEST(PageStore, KeepsEachValueAsSentAcrossStoresOfTheSameFolder) {
  TempHome home;
  const std::string folder = home.path("data/quorlin/page-store/");
  const json meta = json::array({{{"family", "It's \"Q\" \\ é"},
                                  {"dirName", "It's_Q"},
                                  {"fileName", "q.woff2"},
                                  {"weight", "400"},
                                  {"italic", false}}});
  const json cache = {{"Fonts/It's_Q/q.woff2", "V09GMg=="}};
  {
    // This store is gone before the second one opens, so what the second reads must come from the
    // folder and not from memory.
    PageStore store(folder);
    EXPECT_EQ(Call(store, {"get", "fontMeta"}), json({{"found", false}}));
    EXPECT_EQ(Call(store, {"put", "fontMeta", meta}), json({{"ok", true}}));
    EXPECT_EQ(Call(store, {"put", "fontDataCache", cache}), json({{"ok", true}}));
    EXPECT_EQ(Call(store, {"put", "twCache", "text </script> \u2028"}), json({{"ok", true}}));
  }
  PageStore again(folder);
  EXPECT_EQ(Call(again, {"get", "fontMeta"}), json({{"found", true}, {"value", meta}}));
  EXPECT_EQ(Call(again, {"get", "fontDataCache"}), json({{"found", true}, {"value", cache}}));
  EXPECT_EQ(Call(again, {"get", "twCache"}), json({{"found", true}, {"value", "text </script> \u2028"}}));
  // An empty list is a value (a scan that found nothing), not a missing one.
  EXPECT_EQ(Call(again, {"put", "fontMeta", json::array()}), json({{"ok", true}}));
  EXPECT_EQ(Call(again, {"get", "fontMeta"}), json({{"found", true}, {"value", json::array()}}));
  EXPECT_EQ(Call(again, {"remove", "fontMeta"}), json({{"ok", true}}));
  EXPECT_EQ(Call(again, {"get", "fontMeta"}), json({{"found", false}}));
  // Removing a key that is already gone still answers ok, so a caller need not ask first.
  EXPECT_EQ(Call(again, {"remove", "fontMeta"}), json({{"ok", true}}));

  struct stat info {};
  ASSERT_EQ(::stat((folder + "fontDataCache.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PageStore, RefusesCallsAndKeysOutsideItsFormChangingNothing) {
  TempHome home;
  const std::string folder = home.path("store/");
  PageStore store(folder);
  ASSERT_EQ(Call(store, {"put", "kept", 1}), json({{"ok", true}}));
  // These go to handle as raw text, because Call could not send broken JSON.
  const std::string refused[] = {
      "",
      "not json",
      "{}",
      "[]",
      "[\"get\"]",
      R"(["get", 7])",
      R"(["get", ""])",
      R"(["get", "../kept"])",
      R"(["get", "a/b"])",
      R"(["get", ".hidden"])",
      R"(["get", "9lives"])",
      R"(["put", "kept"])",
      R"(["put", "kept", 2, 3])",
      R"(["drop", "kept"])",
      R"(["get", "kept", "extra"])",
      R"(["get", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"])",
  };
  for (const std::string& args : refused) {
    // With exceptions off, an unreadable reply becomes a discarded value, which is no object; the
    // check then fails with the arguments that caused it.
    const json reply = json::parse(store.handle(args), nullptr, false);
    EXPECT_TRUE(reply.is_object() && reply.contains("error")) << args << " -> " << reply.dump();
  }
  // Still 1: the refused put with the extra argument stored neither 2 nor 3.
  EXPECT_EQ(Call(store, {"get", "kept"}), json({{"found", true}, {"value", 1}}));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"kept.json"});
}

TEST(PageStore, AValueThatCannotBeWrittenIsSaidAndADamagedFileReadsAsMissing) {
  TempHome home;
  // The store's folder is a file: nothing can be written below it.
  const std::string blocked = home.write("blocked", "x");
  EXPECT_TRUE(Call(PageStore(blocked + "/"), {"put", "fontMeta", json::array()}).contains("error"));

  const std::string folder = home.path("store/");
  // The text stops in the middle of an object, so it cannot be parsed. The get answers as for a
  // key never stored, without an error.
  home.write("store/fontMeta.json", "[{\"family\": ");
  EXPECT_EQ(Call(PageStore(folder), {"get", "fontMeta"}), json({{"found", false}}));
}
