// One running instance per user and name: flock on "<name>.lock" decides who holds it; the holder
// listens on "<name>.sock" so that a later start can ask it to come to the front and open its file.
#include "runtime/instance.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::string_view kActivate = "activate\n";
constexpr std::string_view kOpen = "open\n";
// A request is read whole within this time, or dropped: a client that stalls cannot hold the listener.
constexpr auto kRequestTime = std::chrono::seconds(2);

class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~UniqueFd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

private:
  int fd_ = -1;
};

// A folder the lock and socket may live in: a real folder (not a link) that we own and that no one
// else can write, or another user could plant the socket we talk to, or take our lock.
bool IsOwnClosedFolder(const std::string& dir) {
  struct stat st {};
  return !dir.empty() && lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder the host makes for itself: created 0700 when missing, used only when it is ours and closed.
bool MadeOwnFolder(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsOwnClosedFolder(dir);
}

// Where the lock and socket live: $XDG_RUNTIME_DIR when it is our own closed folder; else the
// user's runtime folder that a desktop session would have named (so a start without the variable
// meets a start with it); else a folder of our own in /tmp, or in the home folder when another user
// holds that name in /tmp. "" when none is usable.
std::string runtime_dir(const std::string& name) {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/' && IsOwnClosedFolder(xdg)) return xdg;
  const std::string uid = std::to_string(geteuid());
  if (const std::string session = "/run/user/" + uid; IsOwnClosedFolder(session)) return session;
  if (const std::string tmp = "/tmp/" + name + "-" + uid; MadeOwnFolder(tmp)) return tmp;
  if (const char* home = std::getenv("HOME"); home && *home == '/') {
    const std::string cache = std::string(home) + "/.cache";
    mkdir(cache.c_str(), 0700);
    if (const std::string own = cache + "/" + name + "-" + uid; MadeOwnFolder(own)) return own;
  }
  return "";
}

bool socket_address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

UniqueFd listen_on(const std::string& path) {
  sockaddr_un address;
  if (!socket_address(path, address)) return {};
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {};
  ::unlink(path.c_str());  // left by a holder that was killed; safe, we hold the lock
  const mode_t old_mask = umask(0077);
  const bool bound = bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  umask(old_mask);
  if (!bound || listen(fd.get(), 8) != 0) return {};
  return fd;
}

// The path as the holder must see it: it runs in another folder, so a relative one is made absolute.
std::string made_absolute(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  char* here = getcwd(nullptr, 0);
  if (!here) return {};
  std::string full(here);
  std::free(here);
  return full + (full.back() == '/' ? "" : "/") + path;
}

// True when a holder was reached and told. The end of what is sent ends the message.
bool send_request(const std::string& path, const std::string& message) {
  sockaddr_un address;
  if (!socket_address(path, address)) return false;
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
  for (size_t sent = 0; sent < message.size();) {
    const ssize_t n = send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  shutdown(fd.get(), SHUT_WR);
  return true;
}

// The whole message of one client, up to the longest a request can be and within kRequestTime; "" when
// it is longer, slower, or from a process of another user.
std::string read_request(int client) {
  ucred peer{};
  socklen_t peer_size = sizeof peer;
  if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0 || peer.uid != geteuid()) return {};
  const size_t limit = kOpen.size() + kRtInstancePathLimit;
  const auto deadline = std::chrono::steady_clock::now() + kRequestTime;
  std::string message;
  char buffer[512];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd ready{client, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return {};
    const ssize_t n = recv(client, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) return message;
    message.append(buffer, static_cast<size_t>(n));
    if (message.size() > limit) return {};
  }
}

class Holder final : public RtSingleInstance {
public:
  Holder(UniqueFd lock, std::string socket_path, UniqueFd listener, std::function<void(const std::string&)> on_request)
      : lock_(std::move(lock)),
        socket_path_(std::move(socket_path)),
        listener_(std::move(listener)),
        on_request_(std::move(on_request)) {
    if (listener_) thread_ = std::thread([this] { serve(); });
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  ~Holder() override {
    if (listener_) {
      shutdown(listener_.get(), SHUT_RDWR);  // wakes the blocked accept
      if (thread_.joinable()) thread_.join();
      ::unlink(socket_path_.c_str());
    }
    // The lock goes last (member order), so a new holder never sees our socket as its own.
  }

private:
  void serve() {
    for (;;) {
      UniqueFd client(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // shut down
      }
      // Only a message of ours is acted on; the path in it is a file for the program to check, never
      // anything to run.
      std::string path;
      if (rt_instance_request_decode(read_request(client.get()), path) && on_request_) on_request_(path);
    }
  }

  UniqueFd lock_;
  std::string socket_path_;
  UniqueFd listener_;
  std::function<void(const std::string&)> on_request_;
  std::thread thread_;
};

}  // namespace

std::string rt_instance_request_encode(const std::string& absolute_path) {
  if (absolute_path.empty()) return std::string(kActivate);
  if (absolute_path.front() != '/' || absolute_path.size() > kRtInstancePathLimit ||
      absolute_path.find('\0') != std::string::npos)
    return {};
  return std::string(kOpen) + absolute_path;
}

bool rt_instance_request_decode(const std::string& message, std::string& path) {
  path.clear();
  if (message == kActivate) return true;
  if (!message.starts_with(kOpen)) return false;
  std::string named = message.substr(kOpen.size());
  if (rt_instance_request_encode(named) != message || named.empty()) return false;
  path = std::move(named);
  return true;
}

std::unique_ptr<RtSingleInstance> rt_single_instance_acquire(const std::string& name, bool& already_running,
                                                             std::function<void(const std::string& path)> on_request,
                                                             const std::string& path) {
  already_running = false;
  if (name.empty() || name.find('/') != std::string::npos) return nullptr;
  const std::string dir = runtime_dir(name);
  if (dir.empty()) return nullptr;
  const std::string base = dir + (dir.back() == '/' ? "" : "/") + name;
  UniqueFd lock(open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock) return nullptr;

  // A path that cannot be sent still brings the holder to the front.
  std::string request = rt_instance_request_encode(made_absolute(path));
  if (request.empty()) request = kActivate;

  // The holder may be between taking the lock and listening, or just ending: keep trying both ways
  // for a moment before deciding.
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      UniqueFd listener = listen_on(base + ".sock");
      return std::make_unique<Holder>(std::move(lock), base + ".sock", std::move(listener), std::move(on_request));
    }
    if (send_request(base + ".sock", request)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  already_running = true;
  return nullptr;
}
