// The editor page's browser-side store kept by the host. The page keeps values (what the font scan
// learned, library texts for the asset copy) in IndexedDB, and IndexedDB belongs to the page's origin,
// which carries the port: when the editor lands on another port those values would seem gone. Under
// the host the page keeps them here instead, one file per key below the host's data folder, so they
// outlive a change of port as the mirrored local storage does.
#pragma once
#include <string>

class PageStore {
public:
  // Values go below `folder` (created on the first write).
  explicit PageStore(std::string folder) : folder_(std::move(folder)) {}

  // One call of the page, its argument list as JSON text, answered with JSON text:
  //   ["get", key]          -> {"found": true, "value": v} or {"found": false}
  //   ["put", key, value]   -> {"ok": true}; the value is any JSON value
  //   ["remove", key]       -> {"ok": true} (a missing key too)
  // Anything else, a key that is not 1 to 64 letters, digits and "_" beginning with a letter, a value
  // over kMaxValueBytes or a write that fails -> {"error": "..."} and nothing changes.
  std::string handle(const std::string& args_json) const;

  static constexpr size_t kMaxValueBytes = size_t{256} << 20;

private:
  std::string folder_;
};
