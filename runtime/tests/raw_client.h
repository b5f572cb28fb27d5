// A raw HTTP client for the servers' tests: it speaks bytes to a real server thread on a loopback port
// and reads its replies strictly.
#pragma once
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/tests/loopback.h"

// This process's resident memory in KiB (-1 when it cannot be read).
inline long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

// Stands for the server's own "127.0.0.1:<port>" in request texts written before the port is known.
inline constexpr std::string_view kHostPlaceholder = "@HOST@";

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  bool has(const std::string& name) const { return headers.count(name) != 0; }
};

class RawClient {
public:
  explicit RawClient(int port) : authority_("127.0.0.1:" + std::to_string(port)) {
    fd_ = ConnectLoopback(port, /*no_delay=*/true);
    connected_ = fd_ >= 0;
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  void end_sending() { ::shutdown(fd_, SHUT_WR); }

  // `text` with every kHostPlaceholder replaced by this server's address.
  std::string addressed(std::string_view text) const {
    std::string filled(text);
    for (size_t at = filled.find(kHostPlaceholder); at != std::string::npos; at = filled.find(kHostPlaceholder, at))
      filled.replace(at, kHostPlaceholder.size(), authority_);
    return filled;
  }

  // Sends `text` addressed.
  void send(std::string_view text) {
    const std::string filled = addressed(text);
    std::string_view bytes = filled;
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Sends every byte, blocking, as a web view sends a request's body before it reads: false when the
  // server ended the connection first.
  bool send_all(std::string_view text) {
    const std::string filled = addressed(text);
    std::string_view bytes = filled;
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // The next reply on this connection; a reply to HEAD has no body whatever its Content-Length says.
  std::optional<Reply> read(bool to_head = false, int wait_ms = 5000) {
    wait_ms_ = wait_ms;
    size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!fill()) return std::nullopt;
    Reply reply;
    const std::string head = buffer_.substr(0, end);
    buffer_.erase(0, end + 4);
    size_t line_end = head.find("\r\n");
    const std::string status_line = head.substr(0, line_end);
    if (!status_line.starts_with("HTTP/1.1 ")) return std::nullopt;
    reply.status = std::atoi(status_line.c_str() + 9);
    while (line_end != std::string::npos) {
      const size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
      const size_t colon = line.find(':');
      if (colon == std::string::npos) return std::nullopt;
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (reply.headers.count(name)) return std::nullopt;  // no header is sent twice
      reply.headers[name] = line.substr(colon + 1 + (line[colon + 1] == ' ' ? 1 : 0));
    }
    if (to_head) return reply;
    const size_t length = std::stoul(reply.header("content-length").empty() ? "0" : reply.header("content-length"));
    while (buffer_.size() < length)
      if (!fill()) return std::nullopt;
    reply.body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    return reply;
  }

  // True when the server ends the connection (with nothing else sent) within the time.
  bool closed_by_server(int timeout_ms = 3000) {
    if (!buffer_.empty()) return false;
    char byte;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    return ::recv(fd_, &byte, 1, 0) <= 0;
  }

  // True when nothing at all arrives within the time.
  bool silent(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    return buffer_.empty() && ::poll(&p, 1, timeout_ms) == 0;
  }

private:
  bool fill() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, wait_ms_) <= 0) return false;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  std::string authority_;
  int wait_ms_ = 5000;
  int fd_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

// A request head (and body) with the server's own Host.
inline std::string Get(const std::string& target, const std::string& extra = "", const std::string& method = "GET") {
  return method + " " + target + " HTTP/1.1\r\nHost: @HOST@\r\n" + extra + "\r\n";
}

inline std::string Post(const std::string& target, const std::string& body, const std::string& extra = "") {
  return "POST " + target + " HTTP/1.1\r\nHost: @HOST@\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         extra + "\r\n" + body;
}
