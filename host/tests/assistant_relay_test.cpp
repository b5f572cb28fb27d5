// The assistant's settings and relay through the native channel, against a stub chat service on the
// loopback: masking, the default endpoint, one relay at a time, cancel, a time-out, any HTTP status
// passed on, and the API key in no script a page is ever sent.
#include "host/relay/assistant_relay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/base64.h"
#include "host/loop/event_loop.h"
#include "host/tests/fake_ui.h"
#include "host/native/native_channel.h"
#include "host/core/registry.h"
#include "host/tests/temp_home.h"

namespace {

// A chat service that records each request it is sent and answers with a set status and body, or,
// when silent, reads the request and never answers (until the client goes away).
class StubService {
public:
  // The port is left at zero, so the system picks a free one and getsockname reads it back for
  // url(); test runs side by side do not collide. The thread starts last, when the listener and
  // the port are set. A failure here is only recorded: the constructor still goes on to start the
  // thread.
  StubService() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no loopback listener";
    port_ = ntohs(address.sin_port);
    worker_ = std::thread([this] { serve(); });
  }
  // The order matters: the flag ends the worker's loops, the join waits for it to leave them, and
  // only then is the listener closed, so the worker never polls a closed descriptor.
  ~StubService() {
    stop_ = true;
    worker_.join();
    close(listener_);
  }

  std::string url(const std::string& path = "/v1/chat") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Status and body change under one lock, so a reply never pairs the status of one answer with
  // the body of another. The setting holds for all later requests until the next call.
  void answer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }
  void set_silent(bool silent) { silent_ = silent; }
  // Counts accepted connections, including those that never send a whole request, so zero means
  // that no client connected at all.
  int connections() const { return connections_; }
  // Returns a copy made under the lock, since the worker may be appending at the same moment.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Whether the client closed the connection of a silent answer.
  bool client_left() const { return client_left_; }

private:
  // Serves one connection at a time on the worker thread. While a silent answer holds talk(),
  // further clients wait in the listen queue and are not counted yet.
  void serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      // The 20 ms wait bounds how long the destructor's join can take: an endless poll or a bare
      // accept would not notice the stop flag.
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int peer = accept(listener_, nullptr, nullptr);
      if (peer < 0) continue;
      ++connections_;
      talk(peer);
      close(peer);
    }
  }

  // Reads one request in full, records it, then answers or stays silent. `wanted` is the total
  // size to read and stays npos until the blank line after the headers has arrived, as a request
  // may come in several pieces.
  void talk(int peer) {
    std::string request;
    char buffer[4096];
    size_t wanted = std::string::npos;
    while (!stop_ && (wanted == std::string::npos || request.size() < wanted)) {
      pollfd ready{peer, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
      // The client left or the read failed before the request was whole: nothing is recorded and
      // nothing answered.
      if (got <= 0) return;
      request.append(buffer, static_cast<size_t>(got));
      const size_t head_end = request.find("\r\n\r\n");
      if (head_end != std::string::npos && wanted == std::string::npos) {
        size_t length = 0;
        const size_t at = request.find("Content-Length: ");
        // 16 is the length of "Content-Length: ", and stoul stops at the line's end. The
        // comparison with head_end keeps the same words inside a body from being taken for the
        // header.
        if (at != std::string::npos && at < head_end) length = std::stoul(request.substr(at + 16));
        // The 4 covers the blank line's "\r\n\r\n". With head_end at 120 and a body of 2 bytes,
        // reading goes on until 126 bytes are there. Without a length header the request ends at
        // the blank line.
        wanted = head_end + 4 + length;
      }
    }
    {
      std::lock_guard lock(mutex_);
      // Recorded before any reply is sent, so a test that has seen the answer also finds the
      // request in requests().
      requests_.push_back(request);
    }
    if (silent_) {
      while (!stop_) {
        pollfd ready{peer, POLLIN, 0};
        // A recv of 0 or less means that the client closed or broke the connection; further bytes
        // from it are read and dropped.
        if (::poll(&ready, 1, 20) > 0 && recv(peer, buffer, sizeof buffer, 0) <= 0) {
          client_left_ = true;
          return;
        }
      }
      return;
    }
    std::string reply;
    {
      std::lock_guard lock(mutex_);
      // The length counts the body's bytes, not its characters, so non-ASCII bodies arrive whole.
      // "Connection: close" announces what serve() does as soon as talk() returns.
      reply = "HTTP/1.1 " + std::to_string(status_) +
              " Stub\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_.size()) +
              "\r\nConnection: close\r\n\r\n" + body_;
    }
    // MSG_NOSIGNAL: if the client has already gone, the send fails quietly instead of raising
    // SIGPIPE, which would end the whole test program.
    send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread worker_;
  // The atomics are shared by the test's thread and the worker without the lock; the status, the
  // body and the request list are guarded by mutex_.
  std::atomic<bool> stop_{false};
  std::atomic<bool> silent_{false};
  std::atomic<int> connections_{0};
  std::atomic<bool> client_left_{false};
  mutable std::mutex mutex_;
  int status_ = 200;
  std::string body_ = "{}";
  std::vector<std::string> requests_;
};

// The fixture's destructor searches each script for "SECRET". A key without that word would make
// its check pass whatever was sent.
constexpr const char* kKey = "sk-test-SECRET-0123456789";

// The data travels as JSON text inside the outer JSON, so it is encoded twice: {"key":"a"} becomes
// the string "{\"key\":\"a\"}" under "data".
std::string Request(const std::string& id, const nlohmann::json& data) {
  return nlohmann::json{{"cbId", id}, {"data", data.dump()}}.dump();
}

// Joins a channel and a relay to a fake user interface. No event loop runs here: a timer is just
// an entry in ui_.timers, and a relay moves on only when a test calls relay_.poll().
class Relay : public testing::Test {
protected:
  Relay() {
    channel_.set_assistant(&relay_);
    relay_.poll_ms = 5;
  }
  ~Relay() override {
    // Whatever happened, the key never went into a page.
    for (const auto& script : ui_.scripts) EXPECT_EQ(script.find("SECRET"), std::string::npos) << script;
    for (const auto& [gadget, script] : ui_.other_scripts)
      EXPECT_EQ(script.find("SECRET"), std::string::npos) << script;
  }

  // Sends a request from the editor and returns the scripts it ran at once.
  std::vector<std::string> ask(const std::string& type, const nlohmann::json& data = nlohmann::json::object(),
                               const std::string& id = "cb_1_a") {
    // The script list keeps growing during a test, so the size before the call marks where this
    // request's replies begin.
    const size_t before = ui_.scripts.size();
    channel_.handle(0, type, Request(id, data));
    return {ui_.scripts.begin() + static_cast<long>(before), ui_.scripts.end()};
  }
  // For requests answered at once by exactly one script. Any other count gives a text such as "(2
  // replies)", which matches no real reply and shows the count in the failure message.
  std::string reply(const std::string& type, const nlohmann::json& data = nlohmann::json::object()) {
    const auto scripts = ask(type, data);
    return scripts.size() == 1 ? scripts[0] : "(" + std::to_string(scripts.size()) + " replies)";
  }
  // Ticks the relay's timer until it stops (at most 10 s); the scripts the ticks ran.
  std::vector<std::string> run_relay() {
    const size_t before = ui_.scripts.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The relay removes its timer when it is over, so the timer's presence is the loop condition.
    // The deadline turns a relay that never ends into a failed test instead of a hang.
    while (ui_.timers.count(kTimerHttpRelay) && std::chrono::steady_clock::now() < deadline) {
      relay_.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(ui_.timers.count(kTimerHttpRelay)) << "the relay did not end";
    return {ui_.scripts.begin() + static_cast<long>(before), ui_.scripts.end()};
  }
  // The script expected for a finished relay: the status as a number and the body in Base64, so
  // "first" is expected as "Zmlyc3Q=".
  static std::string Success(const std::string& id, long status, const std::string& body) {
    return common::NativeDataReply(
        id, {common::ReplyNumber("status", status), common::ReplyText("body", common::EncodeBase64(body))});
  }

  // Members are destroyed in reverse order: the service stops its thread first, then the relay
  // goes, while the interface that relay and channel refer to is still there.
  TempHome home_;
  FakeUi ui_;
  NativeChannel channel_{ui_, kTimerQueuedCommand};
  AssistantRelay relay_{ui_, kTimerHttpRelay};
  StubService service_;
};

// From 9 characters on, the first three and last four show; "abcdefghi" hides only "de". Shorter
// keys give eight dots whatever their length, so not even the length shows, and an empty key stays
// empty. Cutting by bytes would split the second letter of "ключ", as each letter takes two bytes
// in UTF-8.
TEST(AssistantKeyMask, ShowsThreeAndFourCharactersOfLongKeysOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"abcdefghi", "abc…fghi"},  // 9 characters
      {"abcdefgh", "••••••••"},   // 8: nothing of it shown
      {"a", "••••••••"},
      {"sk-ñandú-0123456789", "sk-…6789"},
      {"ключ-0123456789", "клю…6789"},  // characters, not bytes
  };
  for (const auto& [key, masked] : cases) EXPECT_EQ(MaskApiKey(key), masked) << key;
}

// The steps build on one another: each read shows what the store, refusal or removal before it
// left behind, so their order cannot be changed freely.
TEST_F(Relay, KeyStatusAndEndpointGoThroughTheScriptEncoder) {
  EXPECT_EQ(reply("native_ai_key_status"), common::NativeDataReply("cb_1_a", {common::ReplyMember{"hasKey", "false"},
                                                                              common::ReplyText("masked", "")}));
  EXPECT_EQ(reply("native_ai_key_store", {{"key", ""}}), common::NativeErrorReply("cb_1_a", "no key given"));
  EXPECT_EQ(reply("native_ai_key_store", {{"key", "two\nlines"}}),
            common::NativeErrorReply("cb_1_a", "the key must be one line of text"));
  EXPECT_EQ(reply("native_ai_key_store", {{"key", "12345678"}}), common::NativeDataReply("cb_1_a"));
  EXPECT_EQ(reply("native_ai_key_status"),
            common::NativeDataReply("cb_1_a",
                                    {common::ReplyMember{"hasKey", "true"}, common::ReplyText("masked", "••••••••")}));
  // A quote and a backslash at either end cannot end the literal early.
  EXPECT_EQ(reply("native_ai_key_store", {{"key", "'\"\\SECRET-middle'\"\\"}}), common::NativeDataReply("cb_1_a"));
  EXPECT_EQ(reply("native_ai_key_status"),
            common::NativeDataReply(
                "cb_1_a", {common::ReplyMember{"hasKey", "true"}, common::ReplyText("masked", "'\"\\…e'\"\\")}));
  // The registry holds the key exactly as given; masking and script escaping apply only to what
  // the page is sent.
  EXPECT_EQ(RegistryReadValue(RegistryRoot::kCurrentUser, kAiSettingsKey, kAiKeyValue), "'\"\\SECRET-middle'\"\\");

  const std::string endpoint = "https://chat.example/it's \\ here";
  EXPECT_EQ(reply("native_ai_endpoint_store", {{"endpoint", endpoint}}), common::NativeDataReply("cb_1_a"));
  EXPECT_EQ(reply("native_ai_endpoint_read"),
            common::NativeDataReply("cb_1_a", {common::ReplyText("endpoint", endpoint)}));
  // The refused address must not replace the stored one, which the read after it confirms.
  EXPECT_EQ(reply("native_ai_endpoint_store", {{"endpoint", "file:///etc/passwd"}}),
            common::NativeErrorReply("cb_1_a", "the endpoint must be an http:// or https:// address"));
  EXPECT_EQ(reply("native_ai_endpoint_read"),
            common::NativeDataReply("cb_1_a", {common::ReplyText("endpoint", endpoint)}));

  // One removal clears both the key and the endpoint.
  EXPECT_EQ(reply("native_ai_settings_remove"), common::NativeDataReply("cb_1_a"));
  EXPECT_EQ(reply("native_ai_key_status"), common::NativeDataReply("cb_1_a", {common::ReplyMember{"hasKey", "false"},
                                                                              common::ReplyText("masked", "")}));
  EXPECT_EQ(reply("native_ai_endpoint_read"), common::NativeDataReply("cb_1_a", {common::ReplyText("endpoint", "")}));
  EXPECT_EQ(reply("native_ai_no_such_request"), common::NativeErrorReply("cb_1_a", "unknown request"));
}

TEST_F(Relay, AnswersOfAnyStatusAreSuccessesCarryingStatusAndBody) {
  ask("native_ai_key_store", {{"key", kKey}});
  ask("native_ai_endpoint_store", {{"endpoint", service_.url()}});
  for (const auto& [status, body] :
       {std::pair{200, std::string(R"({"reply":"héllo"})")}, std::pair{401, std::string(R"({"error":"bad key"})")}}) {
    service_.answer(status, body);
    // A start that is accepted runs no script at once; its single reply comes from a later tick,
    // under the id of the start request.
    EXPECT_TRUE(ask("native_ai_relay_start", {{"provider", "openai"}, {"body", R"({"q":"ünï"})"}}, "cb_2_b").empty());
    // The timer runs at the interval the fixture set in poll_ms.
    EXPECT_EQ(ui_.timers[kTimerHttpRelay], 5);
    EXPECT_EQ(run_relay(), std::vector<std::string>{Success("cb_2_b", status, body)});
  }
  const auto sent = service_.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[0].starts_with("POST /v1/chat HTTP/1.1\r\n")) << sent[0];
  // The line breaks on both sides make sure that this is a whole header line and not part of
  // another value.
  EXPECT_NE(sent[0].find(std::string("\r\nAuthorization: Bearer ") + kKey + "\r\n"), std::string::npos) << sent[0];
  EXPECT_NE(sent[0].find("\r\nContent-Type: application/json\r\n"), std::string::npos);
  // The body is passed on byte for byte, non-ASCII characters included, right after the blank
  // line.
  EXPECT_TRUE(sent[0].ends_with("\r\n\r\n{\"q\":\"ünï\"}"));
  EXPECT_FALSE(relay_.busy());
}

TEST_F(Relay, EachProviderSendsTheKeyItsOwnWay) {
  ask("native_ai_key_store", {{"key", kKey}});
  ask("native_ai_endpoint_store", {{"endpoint", service_.url()}});
  ask("native_ai_relay_start", {{"provider", "anthropic"}, {"body", "{}"}});
  run_relay();
  ask("native_ai_settings_remove");
  // The removal also dropped the endpoint. Without storing it again, this relay would go to the
  // provider's default address instead of the stub.
  ask("native_ai_endpoint_store", {{"endpoint", service_.url()}});
  ask("native_ai_relay_start", {{"provider", "ollama"}, {"body", "{}"}});
  run_relay();
  const auto sent = service_.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].find(std::string("\r\nx-api-key: ") + kKey + "\r\n"), std::string::npos) << sent[0];
  EXPECT_NE(sent[0].find("\r\nanthropic-version: 2023-06-01\r\n"), std::string::npos);
  EXPECT_EQ(sent[0].find("Authorization"), std::string::npos);
  // No key stored: no key header at all.
  EXPECT_EQ(sent[1].find("Authorization"), std::string::npos) << sent[1];
  EXPECT_NE(sent[1].find("\r\nContent-Type: application/json\r\n"), std::string::npos);
}

TEST_F(Relay, AnEmptyEndpointTakesTheProvidersDefault) {
  ask("native_ai_endpoint_store", {{"endpoint", service_.url()}});
  // An address is stored first, so this also shows that an empty one replaces it and brings the
  // default back.
  ask("native_ai_endpoint_store", {{"endpoint", ""}});
  std::vector<std::string> urls;
  // Stands in for the real transfer, so no public service is contacted. Returning null counts as a
  // failed start, which ends each relay and lets the next provider be tried. The lambda refers to
  // a local list, so no transfer may start after this test's body.
  relay_.start_transfer = [&](const std::string& url, const std::string&, const std::vector<std::string>&) {
    urls.push_back(url);
    return nullptr;
  };
  for (const char* provider : {"openai", "anthropic", "ollama"}) {
    ask("native_ai_relay_start", {{"provider", provider}, {"body", "{}"}});
    // The error comes from a tick and not from the start request: the transfer is first attempted
    // in poll().
    EXPECT_EQ(run_relay(),
              std::vector<std::string>{common::NativeErrorReply("cb_1_a", "the request could not be started")});
  }
  EXPECT_EQ(urls,
            (std::vector<std::string>{"https://api.openai.com/v1/chat/completions",
                                      "https://api.anthropic.com/v1/messages", "http://127.0.0.1:11434/api/chat"}));
  EXPECT_EQ(service_.connections(), 0);
}

TEST_F(Relay, OneRelayAtATimeAndOnlyKnownProviders) {
  ask("native_ai_endpoint_store", {{"endpoint", service_.url()}});
  service_.answer(200, "first");
  // Provider names are compared with their case: "OpenAI" is refused and does not occupy the
  // relay.
  EXPECT_EQ(reply("native_ai_relay_start", {{"provider", "OpenAI"}, {"body", "{}"}}),
            common::NativeErrorReply("cb_1_a", "the provider must be openai, anthropic or ollama"));
  EXPECT_TRUE(ask("native_ai_relay_start", {{"provider", "openai"}, {"body", "1"}}, "cb_1_a").empty());
  // Refused while pending, and again once running; the first goes on.
  EXPECT_EQ(ask("native_ai_relay_start", {{"provider", "openai"}, {"body", "2"}}, "cb_2_b"),
            std::vector<std::string>{common::NativeErrorReply("cb_2_b", "another assistant request is under way")});
  // One tick takes the first relay from pending to running. The numbers used as bodies show later
  // which request reached the service.
  relay_.poll();
  EXPECT_EQ(ask("native_ai_relay_start", {{"provider", "ollama"}, {"body", "3"}}, "cb_3_c"),
            std::vector<std::string>{common::NativeErrorReply("cb_3_c", "another assistant request is under way")});
  EXPECT_EQ(run_relay(), std::vector<std::string>{Success("cb_1_a", 200, "first")});
  ASSERT_EQ(service_.requests().size(), 1u);
  EXPECT_TRUE(service_.requests()[0].ends_with("\r\n\r\n1"));
  // Over: the next is accepted.
  EXPECT_TRUE(ask("native_ai_relay_start", {{"provider", "openai"}, {"body", "4"}}, "cb_4_d").empty());
  EXPECT_EQ(run_relay(), std::vector<std::string>{Success("cb_4_d", 200, "first")});
}

TEST_F(Relay, ACancelBeforeTheFirstTickSendsNothing) {
  ask("native_ai_key_store", {{"key", kKey}});
  ask("native_ai_endpoint_store", {{"endpoint", service_.url()}});
  ask("native_ai_relay_start", {{"provider", "openai"}, {"body", "{}"}}, "cb_1_a");
  // The cancelled relay is answered first, under its own id, and then the cancel request itself.
  EXPECT_EQ(
      ask("native_ai_relay_cancel", nlohmann::json::object(), "cb_2_b"),
      (std::vector<std::string>{common::NativeErrorReply("cb_1_a", "cancelled"), common::NativeDataReply("cb_2_b")}));
  EXPECT_FALSE(ui_.timers.count(kTimerHttpRelay));
  // A further tick and a short wait give a transfer started by mistake the time to reach the stub
  // before the connections are counted.
  relay_.poll();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(service_.connections(), 0);
  // A cancel with nothing under way only answers itself.
  EXPECT_EQ(ask("native_ai_relay_cancel", nlohmann::json::object(), "cb_3_c"),
            std::vector<std::string>{common::NativeDataReply("cb_3_c")});
}

TEST_F(Relay, ACancelWhileWaitingEndsTheTransferAtOnce) {
  service_.set_silent(true);
  ask("native_ai_endpoint_store", {{"endpoint", service_.url()}});
  ask("native_ai_relay_start", {{"provider", "openai"}, {"body", "{}"}});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Ticks until the stub has recorded the request, so the cancel meets a transfer under way.
  // run_relay() would not do here: it waits for an end that a silent service never brings.
  while (service_.requests().empty() && std::chrono::steady_clock::now() < deadline) {
    relay_.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(service_.requests().size(), 1u);
  EXPECT_EQ(
      ask("native_ai_relay_cancel", nlohmann::json::object(), "cb_2_b"),
      (std::vector<std::string>{common::NativeErrorReply("cb_1_a", "cancelled"), common::NativeDataReply("cb_2_b")}));
  const auto closed = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // relay_.poll() is not called any more, so the cancel alone must have closed the connection. The
  // wait is only for the stub's thread to notice.
  while (!service_.client_left() && std::chrono::steady_clock::now() < closed)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(service_.client_left());
}

TEST_F(Relay, ARelayWithoutAnAnswerEndsAtTheTimeLimitAndTheNextIsAccepted) {
  relay_.time_limit_ms = 1000;
  service_.set_silent(true);
  ask("native_ai_endpoint_store", {{"endpoint", service_.url()}});
  // Taken before the request, so the measured time cannot come out shorter than the relay's own
  // wait.
  const auto start = std::chrono::steady_clock::now();
  ask("native_ai_relay_start", {{"provider", "openai"}, {"body", "{}"}});
  // The limit is set in milliseconds but reported in seconds: 1000 gives "1 seconds".
  EXPECT_EQ(run_relay(), std::vector<std::string>{common::NativeErrorReply("cb_1_a", "no answer within 1 seconds")});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_FALSE(relay_.busy());
  EXPECT_TRUE(ask("native_ai_relay_start", {{"provider", "openai"}, {"body", "{}"}}, "cb_2_b").empty());
  // Busy from the accepted start on, before any tick. This relay is left unfinished, and the
  // fixture's teardown ends it.
  EXPECT_TRUE(relay_.busy());
}

TEST_F(Relay, AFailedTransferIsAnError) {
  // A loopback port that nothing listens on: one just bound and let go.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // NOLINTNEXTLINE(bugprone-unused-return-value): a failed bind shows as the port getsockname reads
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  ask("native_ai_endpoint_store", {{"endpoint", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"}});
  ask("native_ai_relay_start", {{"provider", "openai"}, {"body", "{}"}});
  const auto scripts = run_relay();
  ASSERT_EQ(scripts.size(), 1u);
  // Only the fixed beginning is compared, as the reason that follows depends on the transfer and
  // the system.
  EXPECT_NE(scripts[0].find("{error: \"the request failed: "), std::string::npos) << scripts[0];
  EXPECT_FALSE(relay_.busy());
}

TEST_F(Relay, ThePreviewCannotUseTheAssistant) {
  ask("native_ai_key_store", {{"key", kKey}});
  for (const char* type :
       {"native_ai_key_store", "native_ai_settings_remove", "native_ai_key_status", "native_ai_endpoint_store",
        "native_ai_endpoint_read", "native_ai_relay_start", "native_ai_relay_cancel"}) {
    // Cleared for each type, so the comparison below sees the reply to this request alone.
    ui_.other_scripts.clear();
    channel_.handle(
        kPreviewGadget, type,
        Request("cb_9_z", {{"endpoint", service_.url()}, {"key", "x"}, {"provider", "openai"}, {"body", "{}"}}));
    EXPECT_EQ(ui_.other_scripts,
              (std::vector<std::pair<int, std::string>>{
                  {kPreviewGadget, common::NativeErrorReply("cb_9_z", "not allowed in the preview")}}))
        << type;
  }
  EXPECT_FALSE(ui_.timers.count(kTimerHttpRelay));
  // The refused requests changed nothing: the editor's key is still there instead of "x", and no
  // endpoint was stored.
  EXPECT_EQ(RegistryReadValue(RegistryRoot::kCurrentUser, kAiSettingsKey, kAiKeyValue), kKey);
  EXPECT_EQ(RegistryReadValue(RegistryRoot::kCurrentUser, kAiSettingsKey, kAiEndpointValue), "");
}

TEST(HostLoopRelay, TheRelayTimerRunsTheRelayStep) {
  FakeUi ui;
  HostLoop loop(ui, "1.0", "1");
  int steps = 0;
  ui.add_timer(kTimerHttpRelay, 50);
  // The event is handed to the loop directly, so the test does not wait for the 50 ms. With no
  // step set, the loop must remove the timer, or it would keep firing for nothing.
  loop.on_event(RtEvent{RT_EVENT_TIMER, 0, kTimerHttpRelay});
  EXPECT_FALSE(ui.timers.count(kTimerHttpRelay)) << "no step: the timer stops";
  loop.relay_step = [&] { ++steps; };
  loop.on_event(RtEvent{RT_EVENT_TIMER, 0, kTimerHttpRelay});
  EXPECT_EQ(steps, 1);
}

}  // namespace
