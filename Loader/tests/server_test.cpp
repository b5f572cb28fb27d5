// The loader's HTTP server over real loopback sockets: payload resources, the disk beside the
// executable, traversal refused, byte ranges, and a 1 GB file served with bounded memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "common/access.h"
#include "runtime/tests/raw_client.h"
#include "Loader/loader_server.h"
#include "Loader/payload.h"

namespace {

namespace fs = std::filesystem;

// The é takes two bytes, so the page is 49 bytes for 48 characters, and a length counted in
// characters would show.
const std::string kPage = "<html><body>é<script>go()</script></body></html>";
// A resource as large as a program's libraries grow.
const std::string kBigResource(4u << 20, 'r');

// Gives each test its own folder tree, resource table and running server. The program and
// temporary folders are what may be served, and the secret lies one level above them, where a
// working parent step or link would reach it. The requests go over real sockets to the port the
// server reports.
class LoaderServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorlin-loader-http-XXXXXX";
    // A fatal failure here makes gtest skip the test body but still run TearDown, which copes with
    // a server that was not made.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    program_ = root_ + "/program/";
    temp_ = root_ + "/temp/";
    fs::create_directories(program_ + "Fonts");
    fs::create_directories(program_ + "Videos");
    // A folder with a picture's name, so that a lookup which tests only whether the path exists
    // would wrongly answer it.
    fs::create_directories(program_ + "folder.png");
    fs::create_directories(temp_);
    Write(program_ + "Fonts/x.woff2", "WOFF2");
    Write(program_ + "empty.png", "");
    Write(program_ + "my pic.png", "SPACE");
    Write(program_ + "PHOTO.JPG", "JPEG");
    Write(program_ + "song.aac", std::string(300, 'a'));
    Write(program_ + "voice.opus", "OPUS");
    Write(program_ + "beside.html", "<script>top.pb_event()</script>");
    Write(program_ + "film.avi", std::string(100, 'v'));
    Write(root_ + "/secret.txt", "SECRET");
    // The link lies inside the program folder but leads out of it, so a check of the requested
    // name alone would pass it. The resolved path has to be checked.
    fs::create_symlink(root_ + "/secret.txt", program_ + "link.txt");
    Write(temp_ + "a.png", "TEMP");
    video_.resize(1000);
    // The byte at position p is the digit p % 10, so a slice that starts one byte off has other
    // contents and not only another length.
    for (size_t i = 0; i < video_.size(); ++i) video_[i] = static_cast<char>('0' + i % 10);
    Write(program_ + "Videos/clip.mp4", video_);

    // The same file name stands in the table with a folder and without, with different bytes, so
    // that the reply shows whether the full name or the bare one was matched.
    table_.add("images/logo.png", "LOGO");
    table_.add("logo.png", "BARE");
    table_.add("images/café 1.png", "ACCENT");
    table_.add("clip.webm", "0123456789");
    table_.add("data.json", "{}");
    table_.add("app.html", kPage);
    table_.add("embedded.opus", "EMBEDDED OPUS");
    table_.add("big.js", kBigResource);
    table_.add("Libraries/lib.js", "LIBRARY");
    table_.add("evil.js", "top.pb_event()");

    LoaderServerContext context;
    // The server gets a pointer to the fixture's table, so the table has to outlive it.
    context.resources = &table_;
    context.program_dir = program_;
    context.temp_dir = temp_;
    // Port 0 lets the system choose a free port, so tests can run side by side. The requests take
    // the real number from server_->port().
    auto listener = rt_net_server_create(0, "127.0.0.1");
    ASSERT_NE(listener, nullptr);
    server_ = std::make_unique<LoaderHttpServer>(std::move(listener), std::move(context));
    server_->start();
  }

  void TearDown() override {
    // The server goes first, while the table and the folders it reads from still exist.
    server_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Opens a new connection for one request. head has to be true for a HEAD request, because its
  // reply names a body length without sending a body, and the reader must not wait for one.
  std::optional<Reply> Ask(const std::string& request, bool head = false) {
    RawClient client(server_->port());
    client.send(request);
    return client.read(head);
  }

  std::string root_, program_, temp_, video_;
  LoaderResourceTable table_;
  // Declared after table_, so it is also destroyed before the table it points to.
  std::unique_ptr<LoaderHttpServer> server_;
};

TEST_F(LoaderServerTest, AnswersFromThePayloadThenFromDisk) {
  // The full decoded name is looked up in the payload first, then the bare file name, then the
  // disk. So /images/logo.png gives LOGO, while /other/logo.png falls back to BARE. Paths are
  // judged after decoding, since %2F and %5C hide separators from a check of the raw text. A
  // refused path gets the same empty 404 as a missing file, so the reply does not tell that
  // something is there.
  struct Case {
    const char* what;
    std::string target;
    int status;
    std::string body;
    std::string type;
    bool page = false;  // the application's own page; everything else is inert as a document
  } cases[] = {
      {"the page", "/app.html", 200, kPage, "text/html; charset=utf-8", true},
      {"the bare address is the page", "/", 200, kPage, "text/html; charset=utf-8", true},
      {"the page's name in a folder is not the page", "/x/app.html", 200, kPage, "text/html; charset=utf-8"},
      {"a page beside the program", "/beside.html", 200, "<script>top.pb_event()</script>", "text/html; charset=utf-8"},
      {"a query is dropped", "/images/logo.png?v=3", 200, "LOGO", "image/png"},
      {"the bare file name", "/other/logo.png", 200, "BARE", "image/png"},
      {"a name looked up decoded", "/images/caf%C3%A9%201.png", 200, "ACCENT", "image/png"},
      {"from the folder beside the program", "/Fonts/x.woff2", 200, "WOFF2", "font/woff2"},
      {"a disk name decoded", "/my%20pic.png", 200, "SPACE", "image/png"},
      {"an upper-case extension", "/PHOTO.JPG", 200, "JPEG", "image/jpeg"},
      {"the temporary folder", "/tmp/a.png", 200, "TEMP", "image/png"},
      {"missing", "/nothing.png", 404, "", ""},
      {"an empty file", "/empty.png", 404, "", ""},
      {"a folder", "/folder.png", 404, "", ""},
      {"a parent step", "/../secret.txt", 404, "", ""},
      {"an encoded parent step", "/a%2F..%2F..%2Fsecret.txt", 404, "", ""},
      {"a drive or scheme", "/ext:/etc/passwd", 404, "", ""},
      {"an absolute path", "/%2Fetc%2Fpasswd", 404, "", ""},
      {"a backslash", "/..%5Csecret.txt", 404, "", ""},
      {"a link out of the folder", "/link.txt", 404, "", ""},
      {"a parent step in the temporary folder", "/tmp/../secret.txt", 404, "", ""},
      {"the temporary folder itself", "/tmp/", 404, "", ""},
      {"a library of the payload", "/Libraries/lib.js", 200, "LIBRARY", "text/javascript; charset=utf-8"},
      // Scripts may come from the library folder alone: a file of another folder is not one of it by its name.
      {"a library folder's file is that file", "/Libraries/evil.js", 404, "", ""},
      {"by its bare name elsewhere", "/images/evil.js", 200, "top.pb_event()", "text/javascript; charset=utf-8"},
  };
  for (const Case& c : cases) {
    const auto reply = Ask(Get(c.target));
    ASSERT_TRUE(reply) << c.what;
    EXPECT_EQ(reply->status, c.status) << c.what;
    EXPECT_EQ(reply->body, c.body) << c.what;
    // Checked for the 404 replies too. The page's policy goes by the address and not by the
    // contents: /x/app.html returns the same bytes as /app.html but is sandboxed.
    EXPECT_EQ(reply->header("content-security-policy"), c.page ? common::kDesignPagePolicy : "sandbox") << c.what;
    EXPECT_EQ(reply->header("x-content-type-options"), "nosniff") << c.what;
    if (c.status == 200) {
      EXPECT_EQ(reply->header("content-type"), c.type) << c.what;
      EXPECT_EQ(reply->header("cache-control"), "no-cache") << c.what;
      // Without this header a browser does not let scripts of another origin read the reply.
      EXPECT_FALSE(reply->has("access-control-allow-origin")) << c.what;
    }
  }
}

TEST_F(LoaderServerTest, MethodsAndHostsThatAreRefused) {
  // HTTP methods are case-sensitive, so "get" is as unknown as POST is unwanted. The Host row
  // covers a foreign name that resolves to this machine: the connection arrives on loopback as
  // usual, and only the header shows that the request was meant for another site.
  struct Case {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"POST", Post("/app.html", "x"), 405},
      {"a method in lower case", Get("/app.html", "", "get"), 405},
      {"another site's name for this address", "GET /app.html HTTP/1.1\r\nHost: evil.example:80\r\n\r\n", 421},
      {"another origin", Get("/app.html", "Origin: http://evil.example\r\n"), 403},
  };
  for (const Case& c : cases) {
    const auto reply = Ask(c.request);
    ASSERT_TRUE(reply) << c.what;
    EXPECT_EQ(reply->status, c.status) << c.what;
  }
  // HEAD has to announce the length that GET would send, counted in bytes.
  const auto head = Ask(Get("/app.html", "", "HEAD"), /*head=*/true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("content-length"), std::to_string(kPage.size()));
}

TEST_F(LoaderServerTest, RefusalsHoldOnAConnectionThatWasServed) {
  // One client for all requests, unlike Ask. The checks must run for each request and not just for
  // the first on a connection, and a 404 must leave the connection open for the next one.
  RawClient client(server_->port());
  client.send(Get("/Fonts/x.woff2"));
  ASSERT_EQ(client.read()->status, 200);
  for (const char* target : {"/../secret.txt", "/a%2F..%2F..%2Fsecret.txt", "/link.txt"}) {
    client.send(Get(target));
    const auto reply = client.read();
    ASSERT_TRUE(reply) << target;
    EXPECT_EQ(reply->status, 404) << target;
  }
}

TEST_F(LoaderServerTest, ByteRanges) {
  // Positions count from 0, so a file of 1000 bytes ends at 999. An end past that is pulled back
  // (990-5000 becomes 990-999), and -5 means the last five, from 1000 - 5 = 995. A range that
  // selects nothing gets 416 with the full size. Ranges are honoured for media kinds only, and
  // other files come whole with 200, from disk and payload alike.
  struct Case {
    const char* what;
    std::string target;
    std::string range;
    int status;
    std::string content_range;
    std::string body;
  } cases[] = {
      {"open end", "/Videos/clip.mp4", "bytes=0-", 206, "bytes 0-999/1000", video_},
      {"a slice", "/Videos/clip.mp4", "bytes=100-199", 206, "bytes 100-199/1000", video_.substr(100, 100)},
      {"an end past the file", "/Videos/clip.mp4", "bytes=990-5000", 206, "bytes 990-999/1000", video_.substr(990)},
      {"the last bytes", "/Videos/clip.mp4", "bytes=-5", 206, "bytes 995-999/1000", video_.substr(995)},
      {"a start past the file", "/Videos/clip.mp4", "bytes=1000-", 416, "bytes */1000", ""},
      {"a start past the end", "/Videos/clip.mp4", "bytes=50-10", 416, "bytes */1000", ""},
      {"no range", "/Videos/clip.mp4", "", 200, "", video_},
      {"not a media file", "/Fonts/x.woff2", "bytes=1-2", 200, "", "WOFF2"},
      {"aac is no media file", "/song.aac", "bytes=0-9", 200, "", std::string(300, 'a')},
      {"embedded media", "/clip.webm", "bytes=2-4", 206, "bytes 2-4/10", "234"},
      {"embedded, not media", "/data.json", "bytes=0-0", 200, "", "{}"},
  };
  for (const Case& c : cases) {
    // An empty range sends no Range header at all, which is a different request from one with an
    // empty value.
    const auto reply = Ask(Get(c.target, c.range.empty() ? "" : "Range: " + c.range + "\r\n"));
    ASSERT_TRUE(reply) << c.what;
    EXPECT_EQ(reply->status, c.status) << c.what;
    EXPECT_EQ(reply->header("content-range"), c.content_range) << c.what;
    EXPECT_EQ(reply->body, c.body) << c.what;
    // The length is that of the part sent and not of the file: 100 for bytes 100-199, and 0 for a
    // 416.
    EXPECT_EQ(reply->header("content-length"), std::to_string(c.body.size())) << c.what;
  }
}

TEST_F(LoaderServerTest, APeerThatLeavesInTheMiddleOfAReplyHarmsNothing) {
  const std::string path = program_ + "Videos/long.webm";
  {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Sparse, and far larger than the socket buffers, so the server is still in the middle of
    // sending when the peer goes.
    ASSERT_EQ(::ftruncate(fd, 256 << 20), 0);
    ::close(fd);
  }
  // Each peer takes a little of a large reply and goes, some with a reset: a send into a closed
  // connection must neither end the program (no SIGPIPE) nor stop the server.
  for (int i = 0; i < 4; ++i) {
    const int fd = ConnectLoopback(server_->port());
    ASSERT_GE(fd, 0);
    const std::string request =
        "GET /Videos/long.webm HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) + "\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    char chunk[4096];
    // Waits for the first bytes, so that the reply has surely begun before the connection is
    // closed.
    ASSERT_GT(::recv(fd, chunk, sizeof chunk, 0), 0);
    if (i % 2) {
      // Linger on with a time of 0 makes close send a reset instead of an orderly end. Odd rounds
      // do this and even ones close normally, so the server meets both kinds of failed send.
      const linger reset{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(fd);
  }
  const auto reply = Ask(Get("/Fonts/x.woff2"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
}

TEST_F(LoaderServerTest, AGigabyteVideoIsStreamedWithBoundedMemory) {
  const std::string path = program_ + "Videos/big.mp4";
  const uint64_t size = 1ull << 30;
  {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);  // sparse: no disk is used
    ::close(fd);
  }
  // The server runs in this process, so its memory is part of this figure. So is the 1 MiB receive
  // buffer below, which is small against the limit.
  const long before = ResidentKiB();
  const int fd = ConnectLoopback(server_->port());
  ASSERT_GE(fd, 0);
  const std::string request = "GET /Videos/big.mp4 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_->port()) +
                              "\r\nRange: bytes=0-\r\n\r\n";
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
  std::string head;
  uint64_t body = 0;
  long peak = before;
  std::vector<char> chunk(1 << 20);
  while (true) {
    const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
    if (n <= 0) break;
    // Until the blank line has arrived, the bytes collect in head, as the headers may come in
    // several pieces. The piece that completes them can already carry body: with 200 bytes
    // collected and the blank line at 150, 200 - 150 - 4 = 46 of them count as body.
    if (head.find("\r\n\r\n") == std::string::npos) {
      head.append(chunk.data(), static_cast<size_t>(n));
      const size_t end = head.find("\r\n\r\n");
      if (end != std::string::npos) body += head.size() - end - 4;
    } else {
      body += static_cast<uint64_t>(n);
    }
    // The mask gives body modulo 64 MiB. That remainder is smaller than n just when this receive
    // reached or crossed a multiple of 64 MiB, so memory is sampled about 16 times and not on each
    // receive.
    if ((body & ((64u << 20) - 1)) < static_cast<uint64_t>(n)) peak = std::max(peak, ResidentKiB());
    // The server may keep the connection open for another request, so waiting for the peer to
    // close could hang here.
    if (body >= size) break;
  }
  ::close(fd);
  EXPECT_NE(head.find("HTTP/1.1 206"), std::string::npos);
  EXPECT_NE(head.find("Content-Range: bytes 0-1073741823/1073741824"), std::string::npos);
  EXPECT_EQ(body, size);
  // The whole file would add a gigabyte; pieces read as the peer takes them add next to nothing.
  EXPECT_LT(peak - before, 64 * 1024) << "resident memory grew by " << (peak - before) << " KiB";
}

TEST_F(LoaderServerTest, MediaOfEveryListedKindGetTheirOwnType) {
  // Type and range support are separate: the audio kinds here have a type of their own but are
  // sent whole, so only the film answers 206. The two opus rows compare a file on disk with a
  // payload entry, which must get the same type.
  struct Case {
    std::string target;
    std::string type;
    bool ranges;  // a Range is honoured
  } cases[] = {
      {"/song.aac", "audio/aac", false},
      {"/voice.opus", "audio/opus", false},
      {"/embedded.opus", "audio/opus", false},
      {"/film.avi", "video/x-msvideo", true},
  };
  for (const Case& c : cases) {
    const auto reply = Ask(Get(c.target, "Range: bytes=0-1\r\n"));
    ASSERT_TRUE(reply) << c.target;
    EXPECT_EQ(reply->header("content-type"), c.type) << c.target;
    EXPECT_EQ(reply->status, c.ranges ? 206 : 200) << c.target;
  }
}

TEST_F(LoaderServerTest, AResourceAskedForOverAndOverIsNeverCopied) {
  const long before = ResidentKiB();
  // 40 readers that take nothing, each asking 50 times for a 4 MiB resource.
  std::string requests;
  // All 50 requests go out in one send without waiting for replies, so each connection has 50 x 4
  // = 200 MiB of answers due.
  for (int i = 0; i < 50; ++i) requests += Get("/big.js");
  // Holds the clients until the test ends, so that their connections are still open and waiting
  // when memory is measured.
  std::vector<std::unique_ptr<RawClient>> crowd;
  for (int i = 0; i < 40; ++i) {
    crowd.push_back(std::make_unique<RawClient>(server_->port()));
    crowd.back()->send(requests);
  }
  // While the 40 readers stall, another client must still get its answers, so a blocked send may
  // not hold up the whole server.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Ask(Get("/Fonts/x.woff2")));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // One copy per connection would be 40 x 4 = 160 MiB, well over the limit of 64 MiB, so even a
  // single copy for each reader fails the test.
  EXPECT_LT(ResidentKiB() - before, 64 * 1024) << "the server holds a copy per connection";
}

}  // namespace
