// One instance per user: a second start reaches the first and hands over the file it was given, the
// first takes only well-formed requests, and nothing a dead holder leaves behind keeps the next start out.
#include "runtime/instance.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A runtime folder of the test's own, so that runs never meet each other or a real program.
class SingleInstance : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/rt-instance-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Waits up to five seconds for the count to reach `expected`.
  static bool wait_for(const std::atomic<int>& count, int expected) {
    for (int i = 0; i < 500 && count.load() < expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return count.load() >= expected;
  }

  std::string dir_;
};

TEST_F(SingleInstance, SecondStartFindsTheFirstAndActivatesItOnce) {
  std::atomic<int> activations = 0;
  bool already_running = true;
  auto first = rt_single_instance_acquire("rt-test", already_running, [&](const std::string&) { ++activations; });
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(already_running);

  bool second_running = false;
  auto second = rt_single_instance_acquire("rt-test", second_running, [](const std::string&) {});
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(second_running);

  EXPECT_TRUE(wait_for(activations, 1));
  first.reset();  // joins the listening thread: no activation can arrive after this
  EXPECT_EQ(activations.load(), 1);
}

// What the holder was asked, in order, collected from its listening thread.
class Requests {
public:
  std::function<void(const std::string&)> sink() {
    return [this](const std::string& path) {
      std::lock_guard lock(mutex_);
      paths_.push_back(path);
      ++count;
    };
  }
  std::vector<std::string> paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }
  std::atomic<int> count = 0;

private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

TEST_F(SingleInstance, ASecondStartHandsTheFileItWasGivenToTheFirst) {
  Requests requests;
  bool already_running = true;
  auto first = rt_single_instance_acquire("rt-test", already_running, requests.sink());
  ASSERT_NE(first, nullptr);
  // The first runs in another folder: a relative path arrives made absolute against the second's.
  const std::string relative = "in/a\nb 'q' \\ \"ü\".qui";
  const struct {
    std::string given;
    std::string received;
  } cases[] = {
      {"", ""},  // no argument: only to the front, as always
      {"/home/u/From files ü.qui", "/home/u/From files ü.qui"},
      {relative, (fs::current_path() / relative).string()},
      {"/" + std::string(kRtInstancePathLimit, 'x'), ""},  // too long to send: still to the front
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    bool second_running = false;
    EXPECT_EQ(rt_single_instance_acquire(
                  "rt-test", second_running, [](const std::string&) {}, cases[i].given),
              nullptr);
    EXPECT_TRUE(second_running);
    ASSERT_TRUE(wait_for(requests.count, static_cast<int>(i) + 1)) << cases[i].given;
    EXPECT_EQ(requests.paths()[i], cases[i].received);
  }
}

// A raw client of the holder's socket: sends `message`, and ends it unless `keep_open`.
int SendRaw(const std::string& socket_path, const std::string& message, bool keep_open = false) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  (void)!send(fd, message.data(), message.size(), MSG_NOSIGNAL);
  if (keep_open) return fd;
  close(fd);
  return -1;
}

TEST_F(SingleInstance, TheHolderTakesOnlyWellFormedRequestsAndAStalledOneHoldsNothingUp) {
  Requests requests;
  bool already_running = true;
  auto first = rt_single_instance_acquire("rt-test", already_running, requests.sink());
  ASSERT_NE(first, nullptr);
  const std::string socket_path = dir_ + "/rt-test.sock";
  const int stalled = SendRaw(socket_path, "open\n/never/ended.qui", /*keep_open=*/true);
  ASSERT_GE(stalled, 0);
  SendRaw(socket_path, "open\n/" + std::string(kRtInstancePathLimit + 10, 'x'));
  SendRaw(socket_path, "open\nrelative.qui");
  SendRaw(socket_path, "run\n/bin/sh -c reboot");
  SendRaw(socket_path, "open\n/wanted.qui");
  ASSERT_TRUE(wait_for(requests.count, 1));
  close(stalled);
  first.reset();  // joins the listening thread: every request sent has been read
  EXPECT_EQ(requests.paths(), std::vector<std::string>{"/wanted.qui"});
}

TEST(InstanceRequest, OnlyAnActivateOrAnOpenOfOneAbsolutePathIsTaken) {
  using namespace std::string_literals;
  const std::string longest = "/" + std::string(kRtInstancePathLimit - 1, 'x');
  const struct {
    std::string message;
    bool taken;
    std::string path;
  } cases[] = {
      {"activate\n", true, ""},
      {"open\n/a/b.qui", true, "/a/b.qui"},
      {"open\n/a\nb\n", true, "/a\nb\n"},  // a file name may hold newlines
      {"open\n" + longest, true, longest},
      {"open\n/" + longest, false, ""},
      {"open\n", false, ""},
      {"open\nb.qui", false, ""},
      {"open\n/a\0b.qui"s, false, ""},
      {"activate", false, ""},
      {"activate\n/x.qui", false, ""},
      {"OPEN\n/a.qui", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    std::string path = "left over";
    EXPECT_EQ(rt_instance_request_decode(c.message, path), c.taken) << c.message;
    EXPECT_EQ(path, c.path) << c.message;
    if (c.taken) {
      EXPECT_EQ(rt_instance_request_encode(c.path), c.message);
    }
  }
  EXPECT_EQ(rt_instance_request_encode("relative.qui"), "");
}

TEST_F(SingleInstance, ReleasedNameCanBeTakenAgain) {
  bool already_running = true;
  auto first = rt_single_instance_acquire("rt-test", already_running, [](const std::string&) {});
  ASSERT_NE(first, nullptr);
  first.reset();
  EXPECT_FALSE(fs::exists(dir_ + "/rt-test.sock"));

  auto again = rt_single_instance_acquire("rt-test", already_running, [](const std::string&) {});
  EXPECT_NE(again, nullptr);
  EXPECT_FALSE(already_running);
}

TEST_F(SingleInstance, SocketLeftByAKilledHolderDoesNotBlockANewHolder) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool running = false;
    auto holder = rt_single_instance_acquire("rt-test", running, [](const std::string&) {});
    const char state = holder ? 'h' : 'x';
    (void)!write(ready[1], &state, 1);
    pause();  // killed here, holding the name, with no chance to clean up
    _exit(0);
  }
  close(ready[1]);
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  close(ready[0]);
  ASSERT_EQ(state, 'h');
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(fs::exists(dir_ + "/rt-test.sock"));  // the stale socket is still there

  std::atomic<int> activations = 0;
  bool already_running = true;
  auto holder = rt_single_instance_acquire("rt-test", already_running, [&](const std::string&) { ++activations; });
  ASSERT_NE(holder, nullptr);
  EXPECT_FALSE(already_running);

  // The new holder's socket answers, not the stale one.
  bool second_running = false;
  EXPECT_EQ(rt_single_instance_acquire("rt-test", second_running, [](const std::string&) {}), nullptr);
  EXPECT_TRUE(second_running);
  EXPECT_TRUE(wait_for(activations, 1));
}

// Where the lock went: the folder of the first "<name>.lock" among the candidates, "" when none.
std::string LockFolder(const std::string& name, const std::vector<std::string>& candidates) {
  for (const std::string& folder : candidates)
    if (fs::exists(folder + "/" + name + ".lock")) return folder;
  return "";
}

TEST_F(SingleInstance, WithoutRuntimeFolderEveryStartMeetsInOnePrivateFolder) {
  unsetenv("XDG_RUNTIME_DIR");
  const std::string name = "rt-test-" + std::to_string(getpid());
  const std::string uid = std::to_string(geteuid());
  const std::string tmp = "/tmp/" + name + "-" + uid;
  bool already_running = true;
  auto holder = rt_single_instance_acquire(name, already_running, [](const std::string&) {});
  ASSERT_NE(holder, nullptr);
  const std::string folder = LockFolder(name, {"/run/user/" + uid, tmp});
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_mode & 022, 0u);
  bool second_running = false;
  EXPECT_EQ(rt_single_instance_acquire(name, second_running, [](const std::string&) {}), nullptr);
  EXPECT_TRUE(second_running);
  holder.reset();
  std::error_code ec;
  fs::remove_all(tmp, ec);
}

// A runtime folder someone else owns or can write would let them plant the socket a second start
// talks to, or hold the lock: it is passed over, and every start still meets in one folder.
TEST_F(SingleInstance, AFolderAnotherUserOwnsOrCanWriteIsPassedOverNotGivenUp) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to set up";
  const std::string name = "rt-test-" + std::to_string(getpid());
  const std::string uid = std::to_string(geteuid());
  const std::string tmp = "/tmp/" + name + "-" + uid;
  const std::string home = dir_ + "-home";
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  const std::string cache = home + "/.cache/" + name + "-" + uid;
  struct Case {
    const char* why;
    bool runtime_set;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"the runtime folder belongs to another user", true, [&] { ASSERT_EQ(chown(dir_.c_str(), 65534, 65534), 0); }},
      {"everyone can write the runtime folder", true, [&] { ASSERT_EQ(chmod(dir_.c_str(), 0777), 0); }},
      {"its group can write the runtime folder", true, [&] { ASSERT_EQ(chmod(dir_.c_str(), 0770), 0); }},
      {"another user took the folder's name in /tmp", false,
       [&] {
         fs::create_directories(tmp);
         ASSERT_EQ(chown(tmp.c_str(), 65534, 65534), 0);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chown(dir_.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
    std::error_code ec;
    fs::remove_all(tmp, ec);
    fs::remove_all(cache, ec);
    if (c.runtime_set) setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    c.arrange();

    bool already_running = true;
    auto holder = rt_single_instance_acquire(name, already_running, [](const std::string&) {});
    ASSERT_NE(holder, nullptr) << c.why;
    EXPECT_FALSE(already_running) << c.why;
    EXPECT_FALSE(fs::exists(dir_ + "/" + name + ".lock")) << c.why;
    const std::string folder = LockFolder(name, {"/run/user/" + uid, tmp, cache});
    EXPECT_FALSE(folder.empty()) << c.why;
    if (!c.runtime_set) {
      EXPECT_EQ(folder, cache) << c.why;
    }
    bool second_running = false;
    EXPECT_EQ(rt_single_instance_acquire(name, second_running, [](const std::string&) {}), nullptr) << c.why;
    EXPECT_TRUE(second_running) << c.why;
    holder.reset();
  }
  chown(dir_.c_str(), 0, 0);
  std::error_code ec;
  fs::remove_all(tmp, ec);
  fs::remove_all(home, ec);
}

}  // namespace
