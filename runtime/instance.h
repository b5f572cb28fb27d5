// One running instance per user: a lock file plus a local socket through which a second start asks
// the first to come to the front, and to open the file it was given.
#pragma once
#include <functional>
#include <memory>
#include <string>

class RtSingleInstance {
public:
  virtual ~RtSingleInstance() = default;
};

// When no other instance holds `name`: takes it, calls on_request (on a background thread) each time
// another start asks, with the absolute path that start was given ("" when it was given none), and
// returns the holder (release by destroying it). When another instance holds it: asks that instance to
// come to the front and to take `path` (made absolute against this process's folder; "" for none),
// sets already_running and returns nullptr.
// The lock and socket live in the user's runtime folder: $XDG_RUNTIME_DIR or /run/user/<uid> when
// it is the user's own folder that no one else can write, else a 0700 folder the program makes and
// owns (in /tmp, or in the home folder when another user took that name).
// When no lock can be taken at all (no usable folder) it returns nullptr with already_running false:
// the program runs without the guarantee rather than not at all.
std::unique_ptr<RtSingleInstance> rt_single_instance_acquire(const std::string& name, bool& already_running,
                                                             std::function<void(const std::string& path)> on_request,
                                                             const std::string& path = "");

// The longest path a request may carry (bytes, as the system's own limit without its terminator).
inline constexpr size_t kRtInstancePathLimit = 4095;

// The message a later start sends: "activate\n" alone, or "open\n" followed by the absolute path up to
// the end of the message (a file name may hold newlines). "" when the path cannot be sent (not absolute,
// too long, holding a NUL byte).
std::string rt_instance_request_encode(const std::string& absolute_path);
// Reads a received message. True for one of ours, with *path the file to open ("" for a plain
// activate); false for anything else, which the holder ignores whole.
bool rt_instance_request_decode(const std::string& message, std::string& path);
