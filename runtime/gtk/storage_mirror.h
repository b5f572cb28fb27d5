// The state behind rt_webview_mirror_local_storage, apart from the web view: what the mirror file
// holds, how a page's report changes it, and the script that seeds a page. No GTK here, so tests can
// drive it directly.
#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace rt_gtk {

class StorageMirror {
public:
  // Reads `file` ({"items": {key: text}, "removed": [key]}). A file that cannot be parsed is moved
  // aside to `file` + ".corrupt" and the mirror starts empty; a missing file is an empty mirror.
  StorageMirror(std::string file, std::string prefix);
  // Waits until the last change is in the file.
  ~StorageMirror();
  StorageMirror(const StorageMirror&) = delete;
  StorageMirror& operator=(const StorageMirror&) = delete;

  // Applies one report of the page (JSON text):
  //   {"op":"set","key":k,"value":v}   {"op":"remove","key":k}   {"op":"clear"}
  //   {"op":"adopt","items":{k:v}}     keys the file has never heard of (neither held nor removed)
  //   {"op":"sync","items":{k:v}}      every key the page holds now (sent when a page goes away)
  // Keys without the prefix and values that are not text are ignored. When something changed, true is
  // returned and the file is written (atomically, mode 0600) on the mirror's own thread: the write
  // waits for the disk, and the caller (the UI thread) must not. Changes made meanwhile are written
  // together, the newest state last.
  bool apply(const std::string& report_json);
  // Waits until every change applied so far is in the file.
  void flush();

  // The document-start script that seeds a page from the current state and reports its changes to the
  // page-world handler `handler` (through window.__rtPost).
  std::string start_script(const std::string& handler) const;

  // The text held under `key` in `file`, read without a mirror (nothing is moved or written); "" when the
  // file, the key or a readable file is missing.
  static std::string stored_value(const std::string& file, const std::string& key);

  const std::map<std::string, std::string>& items() const { return items_; }
  const std::set<std::string>& removed() const { return removed_; }

private:
  void set(const std::string& key, const std::string& value, bool& changed);
  void remove(const std::string& key, bool& changed);
  void save();
  void write_files();

  std::string file_;
  std::string prefix_;
  std::map<std::string, std::string> items_;
  std::set<std::string> removed_;  // removed by a page; kept out of every page seeded later

  // The writer thread, started with the first change.
  std::mutex write_mutex_;
  std::condition_variable write_changed_;
  std::optional<std::string> pending_;  // guarded by write_mutex_: the newest text not yet being written
  bool writing_ = false;                // guarded by write_mutex_
  bool stopping_ = false;               // guarded by write_mutex_
  std::thread writer_;
};

}  // namespace rt_gtk
