// Who may use the local server: the Host, Origin and fetch-metadata rules for every request, the
// per-run token on the routes that write, rename, start or list, and what a refused request leaves
// behind (nothing on disk, and a connection that still carries the next request).
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/access.h"
#include "host/tests/http_fixture.h"
#include "runtime/http.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Builds the request in memory, so the two checks below can be called without a server or a
// socket. The headers stay a list of pairs, not a map, because some rows need the same name twice
// or a name in other letter case.
HttpRequest RequestWith(const std::vector<std::pair<std::string, std::string>>& headers) {
  HttpRequest request;
  request.method = "GET";
  request.headers = headers;
  return request;
}

// An expected status of 0 means the request is let through; any other number is the HTTP status it
// is refused with. The rows expect 400 when there is not exactly one Host, 421 when Host is not
// this server's address and port, and 403 when Origin or Sec-Fetch-Site is at fault.
TEST(RequestSource, OnlyThisServersOwnAddressAndOriginPass) {
  struct Row {
    const char* why;
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
  };
  const Row rows[] = {
      {"loopback address", {{"Host", "127.0.0.1:4321"}}, 0},
      {"localhost, any case", {{"host", "LocalHost:4321"}}, 0},
      {"own origin", {{"Host", "127.0.0.1:4321"}, {"Origin", "http://127.0.0.1:4321"}}, 0},
      {"own origin by the other name", {{"Host", "127.0.0.1:4321"}, {"Origin", "http://localhost:4321"}}, 0},
      {"same-origin fetch", {{"Host", "127.0.0.1:4321"}, {"Sec-Fetch-Site", "same-origin"}}, 0},
      {"typed address", {{"Host", "127.0.0.1:4321"}, {"Sec-Fetch-Site", "none"}}, 0},
      {"no Host", {}, 400},
      {"two Hosts", {{"Host", "127.0.0.1:4321"}, {"Host", "127.0.0.1:4321"}}, 400},
      {"rebound name", {{"Host", "evil.example:4321"}}, 421},
      {"rebound name without port", {{"Host", "evil.example"}}, 421},
      {"no port", {{"Host", "127.0.0.1"}}, 421},
      {"another port", {{"Host", "127.0.0.1:4322"}}, 421},
      {"port as a prefix", {{"Host", "127.0.0.1:43210"}}, 421},
      {"another loopback address", {{"Host", "127.0.0.2:4321"}}, 421},
      {"foreign origin", {{"Host", "127.0.0.1:4321"}, {"Origin", "http://evil.example"}}, 403},
      {"sandboxed frame", {{"Host", "127.0.0.1:4321"}, {"Origin", "null"}}, 403},
      {"other local server", {{"Host", "127.0.0.1:4321"}, {"Origin", "http://127.0.0.1:8080"}}, 403},
      {"secure scheme is another origin", {{"Host", "127.0.0.1:4321"}, {"Origin", "https://127.0.0.1:4321"}}, 403},
      {"origin with a path", {{"Host", "127.0.0.1:4321"}, {"Origin", "http://127.0.0.1:4321/x"}}, 403},
      {"two origins", {{"Host", "127.0.0.1:4321"}, {"Origin", "http://127.0.0.1:4321"}, {"Origin", "null"}}, 403},
      {"cross-site fetch", {{"Host", "127.0.0.1:4321"}, {"Sec-Fetch-Site", "cross-site"}}, 403},
      {"same-site fetch (another port)", {{"Host", "127.0.0.1:4321"}, {"Sec-Fetch-Site", "same-site"}}, 403},
      {"unknown fetch site", {{"Host", "127.0.0.1:4321"}, {"Sec-Fetch-Site", "elsewhere"}}, 403},
  };
  for (const Row& row : rows)
    EXPECT_EQ(common::CheckRequestSource(RequestWith(row.headers), 4321), row.status) << row.why;
}

TEST(RequestSource, TheTokenMustMatchExactly) {
  struct Row {
    const char* why;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string expected;
    bool passes;
  };
  // The values abc12 and abc1234 lie one character either side of abc123, so a comparison that
  // stops at the shorter of the two strings would wrongly pass one of them. The header's name
  // ignores letter case while its value does not, and two copies are refused even when both are
  // right.
  const Row rows[] = {
      {"exact", {{"X-Quorlin-Token", "abc123"}}, "abc123", true},
      {"header name in any case", {{"x-quorlin-token", "abc123"}}, "abc123", true},
      {"missing", {}, "abc123", false},
      {"prefix", {{"X-Quorlin-Token", "abc12"}}, "abc123", false},
      {"longer", {{"X-Quorlin-Token", "abc1234"}}, "abc123", false},
      {"other case", {{"X-Quorlin-Token", "ABC123"}}, "abc123", false},
      {"sent twice", {{"X-Quorlin-Token", "abc123"}, {"X-Quorlin-Token", "abc123"}}, "abc123", false},
      {"server without a token", {{"X-Quorlin-Token", ""}}, "", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(common::HasHostToken(RequestWith(row.headers), row.expected), row.passes) << row.why;
}

// Everything below a folder, links not followed: what a refused request must leave exactly as it was.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  std::error_code error;
  // The error_code overloads keep the walk from throwing: a failure to open or to advance ends the
  // loop instead.
  for (fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end; !error && it != end;
       it.increment(error)) {
    // symlink_status describes the link itself. With status, a link to a file would count as that
    // file, and a link swapped for a copy of its target would go unnoticed.
    const fs::file_status status = it->symlink_status();
    std::string content;
    // The prefix keeps kinds apart: a file whose content is the word folder is stored as
    // "file:folder" and so differs from a real folder.
    if (fs::is_regular_file(status)) content = "file:" + LoopbackServer::Read(it->path().string());
    else if (fs::is_symlink(status)) content = "link:" + fs::read_symlink(it->path()).string();
    else content = "folder";
    // The full path is the key, so an added, removed or renamed entry makes two snapshots unequal.
    // Times and permissions are not recorded, so rewriting a file with the same bytes does not
    // show.
    entries[it->path().string()] = content;
  }
  return entries;
}

// Every file the tests below care about lies under root_, so a single Snapshot(root_) covers the
// projects, program, temporary and output folders together.
class Forgery : public LoopbackServer {
protected:
  void SetUp() override {
    // Must come first: it sets root_, projects_, program_ and temp_, from which the paths below
    // are built.
    MakeFolders();
    Write(projects_ + "Demo.qui", "{\"version\":2}");
    Write(projects_ + "Demo/images/photo.png", "PHOTO");
    // A one-image icon: head, one directory entry (16 x 16, 32 bits, 4 bytes at offset 22), the image.
    Write(root_ + "/icon.ico", std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\4\0\0\0\x16\0\0\0", 22) + "ICON");
    Write(program_ + "loader/quorlin_loader", "LOADER");
    Write(temp_ + "quorlin_preview.html", "previous preview");
    // Some routes name no project: /images/photo.png is expected to return the photo stored under
    // Demo/images, so Demo has to be the open project.
    OpenProject("Demo");
    Start();
    // A standalone program written in this run, so that saveasset/ has a folder to write into.
    const auto first = Fetch(Post("/saveexe?path=" + root_ + "/dist/app", "PROGRAM", kTokenLine));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without the
    // folder this request creates. It also guards the dereference on the next line.
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
  }

  // The token routes with arguments that succeed when the request is genuine.
  std::vector<std::pair<std::string, std::function<std::string(const std::string& headers)>>> TokenRoutes() {
    // Each entry is a builder taking extra header lines, so the very same request can be sent
    // forged and then genuine. Rename stays last because it takes away the name Demo, which the
    // save entries use. The entries that read root_ capture the fixture, so the list must not
    // outlive it.
    return {
        {"saveexe", [&](const std::string& h) { return Post("/saveexe?path=" + root_ + "/forged/app", "X", h); }},
        {"saveasset", [](const std::string& h) { return Post("/saveasset/forged.js", "X", h); }},
        {"save document", [](const std::string& h) { return Post("/save/Demo", "X", h); }},
        {"save file", [](const std::string& h) { return Post("/save/Demo/images/forged.png", "X", h); }},
        {"preview", [](const std::string& h) { return Post("/preview", "X", h); }},
        {"patchloadericon",
         [&](const std::string& h) { return Get("/patchloadericon?iconpath=" + root_ + "/icon.ico", h); }},
        {"listdir", [](const std::string& h) { return Get("/listdir/images", h); }},
        {"rename", [](const std::string& h) { return Post("/rename/Demo/Forged", "", h); }},
    };
  }
};

TEST_F(Forgery, ForgedRequestsAreRefusedAndChangeNothing) {
  struct Forged {
    const char* why;
    std::string headers;  // lines added to the request; Host is replaced where the row gives one
    std::string host;
    int status;
  };
  // A neighbouring port that is still a valid number: 40000 gives 40001, while 65535 would give
  // 65536 and so becomes 65534.
  const std::string other_port = std::to_string(port_ + 1 == 65536 ? port_ - 1 : port_ + 1);
  // The first three rows vary the token. The others carry the right one, so that nothing but the
  // Host, Origin or fetch-site rule can refuse them.
  const Forged forgeries[] = {
      {"no token", "", "", 403},
      {"wrong token", "X-Quorlin-Token: guessed\r\n", "", 403},
      {"token of another length", "X-Quorlin-Token: " + kTestToken + "x\r\n", "", 403},
      {"rebound host name", kTokenLine, "evil.example:" + std::to_string(port_), 421},
      {"another port", kTokenLine, "127.0.0.1:" + other_port, 421},
      {"foreign origin", kTokenLine + "Origin: http://evil.example\r\n", "", 403},
      {"sandboxed origin", kTokenLine + "Origin: null\r\n", "", 403},
      {"cross-site fetch", kTokenLine + "Sec-Fetch-Site: cross-site\r\n", "", 403},
      {"same-site fetch", kTokenLine + "Sec-Fetch-Site: same-site\r\n", "", 403},
  };
  // One snapshot spans all 72 requests, 8 routes by 9 forgeries. It is taken after SetUp, so the
  // program saved there is part of it.
  const auto before = Snapshot(root_);
  for (const auto& [route, build] : TokenRoutes()) {
    for (const Forged& forged : forgeries) {
      std::string request = build(forged.headers);
      // Done before sending, so that the row's own host goes out in place of the placeholder. The
      // builders must put the placeholder in the request, since replace throws when find returns
      // npos.
      if (!forged.host.empty()) request.replace(request.find(kHostPlaceholder), kHostPlaceholder.size(), forged.host);
      const auto reply = Fetch(request);
      ASSERT_TRUE(reply) << route << ", " << forged.why;
      EXPECT_EQ(reply->status, forged.status) << route << ", " << forged.why;
      // Without this header a browser does not let a page from another origin read the reply.
      EXPECT_FALSE(reply->has("access-control-allow-origin")) << route << ", " << forged.why;
    }
  }
  EXPECT_EQ(Snapshot(root_), before);

  // The same requests, genuine, do their work: the refusals above were the access checks.
  for (const auto& [route, build] : TokenRoutes()) {
    // Every added line ends in CRLF, as the builders take the lines as they are. Origin and
    // Sec-Fetch-Site are sent too, with the values a page of this server would have.
    const auto reply = Fetch(build(kTokenLine + "Origin: http://127.0.0.1:" + std::to_string(port_) +
                                   "\r\nSec-Fetch-Site: same-origin\r\n"));
    ASSERT_TRUE(reply) << route;
    EXPECT_EQ(reply->status, 200) << route << ": " << reply->body;
  }
  // Shows that Snapshot does notice what these routes write; otherwise the equality above would
  // prove little.
  EXPECT_NE(Snapshot(root_), before);
}

TEST_F(Forgery, EveryRouteChecksHostAndSiteButOnlyTheTokenRoutesNeedTheToken) {
  struct Row {
    std::string request;
    int status;
  };
  // The rows expecting 200 send no token. The last two are written out by hand because one needs a
  // foreign Host and the other none at all.
  const Row rows[] = {
      {Get("/pexists/Demo"), 200},
      {Get("/fileexists/Demo/images/photo.png"), 200},
      {Get("/loader/quorlin_loader"), 200},
      {Get("/ext:/" + root_ + "/icon.ico"), 200},
      {Get("/tmp/quorlin_preview.html"), 200},
      {Get("/images/photo.png"), 200},
      {Get("/ext:/" + root_ + "/icon.ico", "Sec-Fetch-Site: cross-site\r\n"), 403},
      {Get("/images/photo.png", "Origin: http://evil.example\r\n"), 403},
      {"GET /tmp/quorlin_preview.html HTTP/1.1\r\nHost: evil.example:" + std::to_string(port_) + "\r\n\r\n", 421},
      {"GET /pexists/Demo HTTP/1.1\r\n\r\n", 400},
  };
  for (const Row& row : rows) {
    const auto reply = Fetch(row.request);
    ASSERT_TRUE(reply) << row.request;
    EXPECT_EQ(reply->status, row.status) << row.request;
    // Checked on the successful replies as well, not just on the refusals.
    EXPECT_FALSE(reply->has("access-control-allow-origin")) << row.request;
  }
}

TEST_F(Forgery, ARefusedUploadLeavesTheConnectionUsable) {
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  // The first upload carries the token and fails on its name; the second carries none and fails
  // for want of a route.
  const std::vector<std::string> refused = {
      Post("/save/..", "FORGED DOCUMENT", kTokenLine),  // refused name
      Post("/trace", "debug trace text", ""),           // no route
  };
  for (const std::string& request : refused) {
    // Both requests go out in one piece on the same connection. The server has to consume exactly
    // the refused body, or its leftover text would be parsed as the start of the next request.
    client.send(request + Get("/images/photo.png"));
    const auto refusal = client.read();
    ASSERT_TRUE(refusal) << request;
    EXPECT_GE(refusal->status, 400) << request;
    const auto next = client.read();
    ASSERT_TRUE(next) << "the connection did not carry the next request after: " << request;
    EXPECT_EQ(next->body, "PHOTO");
  }
  EXPECT_EQ(Read(projects_ + "Demo.qui"), "{\"version\":2}");
}

// A request that is not let in is answered at once, before any of its body is read; a body still on
// its way would otherwise hold the connection (and, on a server that waits, everyone) for as long as
// its sender likes, so the connection ends with the refusal.
TEST_F(Forgery, ARequestNotLetInIsRefusedBeforeItsBodyAndItsConnectionEnds) {
  const auto before = Snapshot(root_);
  // These heads stop before the blank line; the loop adds Content-Length and ends the head.
  const std::vector<std::string> heads = {
      "POST /save/Demo HTTP/1.1\r\nHost: @HOST@\r\n",                                  // no token
      "POST /saveexe HTTP/1.1\r\nHost: @HOST@\r\n" + kTokenLine + "Origin: null\r\n",  // foreign origin
      "POST /preview HTTP/1.1\r\nHost: evil.example\r\n" + kTokenLine,                 // rebound name
  };
  for (const std::string& head : heads) {
    RawClient client(port_);
    ASSERT_TRUE(client.connected());
    // Declares a large body and sends almost none of it.
    client.send(head + "Content-Length: 1000000\r\n\r\nfirst bytes");
    const auto started = std::chrono::steady_clock::now();
    const auto reply = client.read(false, 3000);
    ASSERT_TRUE(reply) << head;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << head;
    // A server that waited for the body and gave up would answer 408, as the last test shows, so
    // the status matters as well as the time.
    EXPECT_TRUE(reply->status == 403 || reply->status == 421) << head << ": " << reply->status;
    EXPECT_EQ(reply->header("connection"), "close") << head;
    EXPECT_TRUE(client.closed_by_server()) << head;
  }
  EXPECT_EQ(Snapshot(root_), before);
}

TEST_F(Forgery, AnOversizedUploadIsRefusedAtOnceWithNothingWritten) {
  const auto before = Snapshot(root_);
  struct Row {
    std::string target;
    uint64_t length;
  };
  // Each length is one byte over a round size: 256 MiB, 64 MiB or 1 GiB, so 64 MiB gives 67108865.
  // The size is merely declared; 11 bytes of body are sent.
  const Row rows[] = {
      {"/save/Demo", (256ull << 20) + 1},
      {"/preview", (64ull << 20) + 1},
      {"/saveexe", (1ull << 30) + 1},
      {"/saveasset/big.bin", (1ull << 30) + 1},
  };
  for (const Row& row : rows) {
    RawClient client(port_);
    ASSERT_TRUE(client.connected());
    client.send("POST " + row.target + " HTTP/1.1\r\nHost: @HOST@\r\n" + kTokenLine +
                "Content-Length: " + std::to_string(row.length) + "\r\n\r\nfirst bytes");
    const auto reply = client.read();
    ASSERT_TRUE(reply) << row.target;
    EXPECT_EQ(reply->status, 413) << row.target;
    // The page's own request: the rest of its body is still taken, so that the page, which reads
    // only once it has sent everything, gets this answer.
    EXPECT_TRUE(client.silent(200)) << row.target;
  }
  EXPECT_EQ(Snapshot(root_), before);
}

TEST_F(Forgery, AnUploadCutShortWritesNothingAndStartsNothing) {
  // Replaces the program SetUp saved, before the snapshot, so that any overwrite by the cut-off
  // upload shows.
  Write(root_ + "/dist/app", "PREVIOUS PROGRAM");
  const auto before = Snapshot(root_);
  // The s suffix makes all three elements std::string, as the braced list needs a single type.
  // With autorun=1 the body matters: it is a script that would create a file named started under
  // root_, which the snapshot would reveal.
  for (const std::string& target : {"/saveexe?path=" + root_ + "/dist/app&autorun=1", "/save/Demo"s, "/preview"s}) {
    RawClient client(port_);
    ASSERT_TRUE(client.connected());
    client.send("POST " + target + " HTTP/1.1\r\nHost: @HOST@\r\n" + kTokenLine +
                "Content-Length: 1000\r\n\r\n#!/bin/sh\ntouch " + root_ + "/started\n");
    // Ends the sending side alone, so the server sees the body stop short of 1000 bytes and can
    // still reply. That gives 400 here; a body that merely stalls gives 408, as in the next test.
    client.end_sending();
    const auto reply = client.read();
    ASSERT_TRUE(reply) << target;
    EXPECT_EQ(reply->status, 400) << target;
  }
  EXPECT_EQ(Snapshot(root_), before);
}

TEST_F(Forgery, AnUploadStillShortWhenTheWaitEndsIsRefused) {
  // SetUp has already started a server with the default wait, so it is stopped first. Start takes
  // a new free port and updates port_, which is why the client is made afterwards.
  server_.reset();
  Start(nullptr, {}, /*body_wait_ms=*/400);
  const auto before = Snapshot(root_);
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  // Sends 9 of the 100 declared bytes and leaves the connection open, so the server's own wait has
  // to end the request.
  client.send("POST /preview HTTP/1.1\r\nHost: @HOST@\r\n" + kTokenLine + "Content-Length: 100\r\n\r\nonly part");
  const auto started = std::chrono::steady_clock::now();
  const auto reply = client.read(false, 15000);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 408);
  // The clock starts after the send, when the server may already be counting its 400 ms, hence the
  // margin of 20 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(380));
  EXPECT_TRUE(client.closed_by_server());
  EXPECT_EQ(Snapshot(root_), before);
  EXPECT_EQ(Read(temp_ + "quorlin_preview.html"), "previous preview");
}

}  // namespace
