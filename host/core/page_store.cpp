// Each value is the JSON text the page sent, in <folder>/<key>.json, written to a temporary file and
// renamed into place (mode 0600: the values are the user's), so a crash leaves the old value or the new
// one. A file that no longer parses reads as missing, and the page then goes on without it.
#include "host/core/page_store.h"

#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "runtime/fs.h"

namespace {

using nlohmann::json;

bool ValidKey(const json& key) {
  if (!key.is_string()) return false;
  const std::string& text = key.get_ref<const std::string&>();
  if (text.empty() || text.size() > 64 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (const char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::string Error(const std::string& why) { return json{{"error", why}}.dump(); }

}  // namespace

std::string PageStore::handle(const std::string& args_json) const {
  const json args = json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (!args.is_array() || args.size() < 2 || !args[0].is_string()) return Error("not a store call");
  const std::string op = args[0].get<std::string>();
  if (!ValidKey(args[1])) return Error("not a store key");
  const std::string file = folder_ + args[1].get<std::string>() + ".json";
  if (op == "get" && args.size() == 2) {
    std::string text;
    if (!rt_file_read_all(file, text)) return json{{"found", false}}.dump();
    json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return json{{"found", false}}.dump();
    return json{{"found", true}, {"value", std::move(value)}}.dump(-1, ' ', false, json::error_handler_t::replace);
  }
  if (op == "put" && args.size() == 3) {
    const std::string text = args[2].dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > kMaxValueBytes) return Error("the value is too large to keep");
    if (!rt_dir_create(folder_) || !rt_file_write_atomic(file, text, 0600))
      return Error("the value could not be written");
    return json{{"ok", true}}.dump();
  }
  if (op == "remove" && args.size() == 2) {
    if (std::remove(file.c_str()) != 0 && rt_fs_file_size(file) != -1) return Error("the value could not be removed");
    return json{{"ok", true}}.dump();
  }
  return Error("not a store call");
}
