// The loopback harness of the editor host's HTTP server tests: a fixture that starts that server over
// fresh program, temporary and projects folders in either projects-folder layout, spoken to through the
// raw client of raw_client.h.
#pragma once
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/http/host_server.h"
#include "host/core/paths.h"
#include "runtime/tests/raw_client.h"
#include "host/core/shared_state.h"

inline const std::string kTestToken = "test-token";
inline const std::string kTokenLine = "X-Quorlin-Token: " + kTestToken + "\r\n";

// A server on a free loopback port over a fresh folder tree:
//   <root>/program/  the program folder    <root>/temp/  the temporary folder
//   the projects folder: <root>/Documents/Quorlin/ (the default location, HOME being <root>) or
//   <root>/projects/ (any other location).
class LoopbackServer : public ::testing::Test {
public:
  enum class Layout { Default, Other };

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

protected:
  explicit LoopbackServer(Layout layout = Layout::Other) : layout_(layout) {}

  // Makes the folders; a test's own SetUp writes its files, then calls Start().
  void MakeFolders() {
    char pattern[] = "/tmp/quorlin-http-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    ::chmod(root_.c_str(), 0755);  // lets a test that drops privileges still reach the folders
    program_ = root_ + "/program/";
    temp_ = root_ + "/temp/";
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    projects_ = layout_ == Layout::Default ? DefaultProjectsFolder() : root_ + "/projects/";
    std::filesystem::create_directories(program_);
    std::filesystem::create_directories(temp_);
    std::filesystem::create_directories(projects_);
    HostState().set_projects_folder(projects_);
    HostState().set_standalone_save_path("");
    HostState().set_current_project("");
  }

  void TearDown() override {
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Starts the server; tests that wait out a time-out pass short ones.
  void Start(std::function<const EmbeddedFile*(std::string_view)> find_page = nullptr, HttpLimits limits = {},
             int body_wait_ms = 2000) {
    auto listener = rt_net_server_create(0, "127.0.0.1");
    ASSERT_NE(listener, nullptr);
    RouteContext context;
    context.program_dir = program_;
    context.temp_dir = temp_;
    context.state = &HostState();
    context.find_page = std::move(find_page);
    context.token = kTestToken;
    context.upload_folders_record = root_ + "/data/upload-folders";
    context.standalone_body_wait_ms = body_wait_ms;
    context.project_body_wait_ms = body_wait_ms;
    server_ = std::make_unique<HostHttpServer>(std::move(listener), std::move(context), limits);
    server_->start();
    port_ = server_->port();
    ASSERT_GT(port_, 0);
  }

  void OpenProject(const std::string& name) { HostState().set_current_project(name); }

  static void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // One request on a fresh connection.
  std::optional<Reply> Fetch(const std::string& request, bool to_head = false) {
    RawClient client(port_);
    if (!client.connected()) return std::nullopt;
    client.send(request);
    return client.read(to_head);
  }

  Layout layout_;
  std::string root_, program_, temp_, projects_;
  std::unique_ptr<HostHttpServer> server_;
  int port_ = 0;
};

inline void PrintTo(LoopbackServer::Layout layout, std::ostream* out) {
  *out << (layout == LoopbackServer::Layout::Default ? "default location" : "other location");
}
