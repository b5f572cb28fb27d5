/*
 * Parses what a page sends and builds the scripts that answer it. Reply functions produce script
 * text only; the caller runs it in the web view that asked. Texts pass through JsString before
 * they enter a script, and Callback wraps the data and error replies alike.
 */
#include "common/native_reply.h"

#include "common/script.h"
#include "common/url.h"

namespace common {

namespace {

// Longer than any id a page makes in the next few thousand years.
constexpr size_t kCallbackIdMaxLength = 64;

bool IsBase36Run(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

// The typeof test lets the script do nothing in a page that has not defined the callback.
std::string Callback(const std::string& callback_id, const std::string& result) {
  return "if (typeof window._qlNativeCallback === 'function') window._qlNativeCallback(" + JsString(callback_id) +
         ", " + result + ");";
}

}  // namespace

// Splits the id at the first "_" after the prefix: "cb_1_k3" gives "1" and "k3". A further "_"
// would land in the second part and fail IsBase36Run, as would capitals or an empty part.
bool IsNativeCallbackId(std::string_view id) {
  if (id.size() > kCallbackIdMaxLength || !id.starts_with("cb_")) return false;
  id.remove_prefix(3);
  const size_t bar = id.find('_');
  return bar != std::string_view::npos && IsBase36Run(id.substr(0, bar)) && IsBase36Run(id.substr(bar + 1));
}

std::string NativeRequest::text(const char* member) const {
  const auto it = data.find(member);
  return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

NativeRequest ParseNativeRequest(const std::string& value) {
  NativeRequest request;
  // Set before any early return, so that text() can look members up whatever the page sent.
  request.data = nlohmann::json::object();
  // With exceptions off, bad JSON gives a discarded value, which is not an object and so ends in
  // the empty request.
  const nlohmann::json root = nlohmann::json::parse(value, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return request;
  if (const auto id = root.find("cbId"); id != root.end() && id->is_string())
    request.callback_id = id->get<std::string>();
  // The data member is JSON inside a JSON string, hence the second parse.
  if (const auto data = root.find("data"); data != root.end() && data->is_string()) {
    nlohmann::json parsed = nlohmann::json::parse(data->get<std::string>(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) request.data = std::move(parsed);
  }
  return request;
}

ReplyMember ReplyText(std::string name, std::string_view text) { return {std::move(name), JsString(text)}; }

ReplyMember ReplyNumber(std::string name, int64_t number) { return {std::move(name), std::to_string(number)}; }

// Joins the members into an object literal. Names are written as they are, without quotes or
// escaping, so they must be valid script property names; literals must already be in script form.
// An exitCode of 0 alone gives {data: {exitCode: 0}}.
std::string NativeDataReply(const std::string& callback_id, std::initializer_list<ReplyMember> members) {
  std::string data = "{";
  bool first = true;
  for (const auto& member : members) {
    if (!first) data += ", ";
    data += member.name + ": " + member.literal;
    first = false;
  }
  data += "}";
  return Callback(callback_id, "{data: " + data + "}");
}

std::string NativeErrorReply(const std::string& callback_id, std::string_view error) {
  return Callback(callback_id, "{error: " + JsString(error) + "}");
}

std::string NotUtf8PathError(const std::string& path) {
  return "the name of the chosen file is not UTF-8 text, so a page cannot use it: " + RepairUtf8(path) +
         " (rename the file and choose it again)";
}

// The name is repaired first because the script has to be valid text. Both typeof tests keep it
// from throwing in a page that lacks showToast or t.
std::string NotUtf8PathToastScript(const std::string& path) {
  const std::string shown = JsString(RepairUtf8(path));
  return "if (typeof showToast === 'function') showToast(typeof t === 'function' ? t('toast.fileNameNotUtf8', {name: " +
         shown + "}) : " + shown + ", 'error');";
}

std::string NativePathReply(const std::string& callback_id, const std::string& path) {
  if (!IsUtf8(path)) return NativeErrorReply(callback_id, NotUtf8PathError(path));
  return NativeDataReply(callback_id, {ReplyText("path", path)});
}

}  // namespace common
