/*
 * Stores the assistant's settings and carries one chat request at a time to the provider,
 * answering the page by evaluating reply scripts in its web view. handle sorts the requests; a
 * start only fills pending_ and arms the timer, and poll then creates the transfer, steps it and
 * watches the time limit. A non-empty callback id in pending_ marks a relay as under way.
 * Finishing, failing, timing out and cancelling a running relay all go through end_relay, which
 * clears the state before it answers.
 */
#include "host/relay/assistant_relay.h"

#include <chrono>

#include "common/base64.h"
#include "host/core/registry.h"
#include "host/core/support.h"

namespace {

// The key and the endpoint go into header lines and an address: one line of text, no control characters.
bool IsOneLine(std::string_view text) {
  // The cast matters where char is signed: bytes of non-ASCII UTF-8 text would otherwise be
  // negative, count as below 0x20 and be refused.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// The byte offsets of the characters of a UTF-8 text (a stray byte counts as one character).
std::vector<size_t> CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  // Bytes of the form 10xxxxxx continue a character and are skipped. For "aéb" the starts are 0, 1
  // and 3, since é takes two bytes.
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

// A failed write is logged with the store's path only, so the key itself does not reach the log
// from here.
bool StoreValue(const char* value_name, const std::string& text) {
  RegistryStore store(RegistryStorePath());
  if (store.write(kAiSettingsKey, value_name, text)) return true;
  HostLog("assistant settings not written: " + store.path());
  return false;
}

std::string ReadValue(const char* value_name) {
  return RegistryReadValue(RegistryRoot::kCurrentUser, kAiSettingsKey, value_name);
}

}  // namespace

// The match is exact and case-sensitive. The pointer leads into the constant table, so it stays
// valid and pending_ can keep it.
const AiProvider* FindAiProvider(std::string_view name) {
  for (const AiProvider& provider : kAiProviders)
    if (provider.name == name) return &provider;
  return nullptr;
}

std::string MaskApiKey(const std::string& key) {
  if (key.empty()) return {};
  const std::vector<size_t> starts = CharacterStarts(key);
  if (starts.size() <= 8) return std::string(kMaskedShortKey);
  // starts[3] is where the fourth character begins, so the first part holds three whole
  // characters. "abcdefghij" becomes "abc…ghij", and cutting at character starts never splits a
  // UTF-8 sequence.
  return key.substr(0, starts[3]) + "…" + key.substr(starts[starts.size() - 4]);
}

std::vector<std::string> AiRelayHeaders(const AiProvider& provider, const std::string& key) {
  std::vector<std::string> headers = {"Content-Type: application/json"};
  // The extra header line depends on the key as well: without a stored key the content type is the
  // only header, which suits a local service that asks for none.
  if (!key.empty()) {
    headers.push_back(std::string(provider.key_header) + ": " + std::string(provider.key_prefix) + key);
    if (!provider.extra_header.empty()) headers.emplace_back(provider.extra_header);
  }
  return headers;
}

// The steady clock does not jump when the system time is changed, so a relay's age stays right.
// Only differences between two readings mean anything.
int64_t AssistantRelay::SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// True means the type was recognised, even when the page was answered with an error. The relay
// start is the one request whose success reply comes later, from poll.
bool AssistantRelay::handle(int gadget, std::string_view type, const common::NativeRequest& request) {
  const std::string& id = request.callback_id;
  if (type == kAiKeyStore) {
    const std::string key = request.text("key");
    if (key.empty()) ui_.eval_script(gadget, common::NativeErrorReply(id, "no key given"));
    else if (!IsOneLine(key)) ui_.eval_script(gadget, common::NativeErrorReply(id, "the key must be one line of text"));
    else
      ui_.eval_script(gadget, StoreValue(kAiKeyValue, key)
                                  ? common::NativeDataReply(id)
                                  : common::NativeErrorReply(id, "the key could not be stored"));
  } else if (type == kAiSettingsRemove) {
    RegistryStore store(RegistryStorePath());
    ui_.eval_script(gadget, store.remove_key(kAiSettingsKey)
                                ? common::NativeDataReply(id)
                                : common::NativeErrorReply(id, "the settings could not be removed"));
  } else if (type == kAiKeyStatus) {
    // An empty mask can stand for "no key" because MaskApiKey gives a placeholder, not an empty
    // text, for a short key.
    const std::string masked = MaskApiKey(ReadValue(kAiKeyValue));
    ui_.eval_script(gadget,
                    common::NativeDataReply(id, {common::ReplyMember{"hasKey", masked.empty() ? "false" : "true"},
                                                 common::ReplyText("masked", masked)}));
  } else if (type == kAiEndpointStore) {
    const std::string endpoint = request.text("endpoint");
    // An empty endpoint passes the check and is stored as such; poll then falls back to the
    // provider's default.
    if (!endpoint.empty() &&
        (!IsOneLine(endpoint) || !(endpoint.starts_with("http://") || endpoint.starts_with("https://"))))
      ui_.eval_script(gadget, common::NativeErrorReply(id, "the endpoint must be an http:// or https:// address"));
    else
      ui_.eval_script(gadget, StoreValue(kAiEndpointValue, endpoint)
                                  ? common::NativeDataReply(id)
                                  : common::NativeErrorReply(id, "the endpoint could not be stored"));
  } else if (type == kAiEndpointRead) {
    ui_.eval_script(gadget, common::NativeDataReply(id, {common::ReplyText("endpoint", ReadValue(kAiEndpointValue))}));
  } else if (type == kAiRelayStart) {
    start(gadget, request);
  } else if (type == kAiRelayCancel) {
    cancel(gadget, id);
  } else {
    return false;
  }
  return true;
}

void AssistantRelay::start(int gadget, const common::NativeRequest& request) {
  const AiProvider* provider = FindAiProvider(request.text("provider"));
  if (!provider) {
    ui_.eval_script(gadget,
                    common::NativeErrorReply(request.callback_id, "the provider must be openai, anthropic or ollama"));
    return;
  }
  // Refused before pending_ is touched, so the relay under way keeps its callback id and still
  // gets its own answer.
  if (busy() || pending_.transfer) {
    ui_.eval_script(gadget, common::NativeErrorReply(request.callback_id, "another assistant request is under way"));
    return;
  }
  // Setting the callback id is what makes busy() true. A request without one is dropped by the
  // next poll and nothing is sent.
  pending_.callback_id = request.callback_id;
  pending_.gadget = gadget;
  pending_.provider = provider;
  pending_.body = request.text("body");
  pending_.started = false;
  // Sent on the first tick, not here: the page's request returns at once.
  ui_.add_timer(timer_, poll_ms);
}

void AssistantRelay::end_relay(const std::function<std::string(const std::string& callback_id)>& reply) {
  // The id and gadget are taken out first, because clearing pending_ wipes them and the reply
  // still needs both.
  const std::string id = std::move(pending_.callback_id);
  const int gadget = pending_.gadget;
  // The transfer ends here, on this thread, before anything else can start one.
  pending_ = Pending();
  // The timer stops before the reply is evaluated, so a new relay started in response would not
  // lose its timer.
  ui_.remove_timer(timer_);
  if (!id.empty()) ui_.eval_script(gadget, reply(id));
}

void AssistantRelay::cancel(int gadget, const std::string& callback_id) {
  if (busy()) {
    // The "cancelled" answer goes to the web view that asked for the cancel, ahead of the cancel's
    // own reply. With no relay running, the cancel still succeeds.
    pending_.gadget = gadget;
    end_relay([](const std::string& id) { return common::NativeErrorReply(id, "cancelled"); });
  } else {
    pending_ = Pending();
  }
  ui_.eval_script(gadget, common::NativeDataReply(callback_id));
}

void AssistantRelay::poll() {
  // A tick that arrives after the relay has ended finds no callback id and only stops the timer.
  if (!busy()) {
    pending_ = Pending();
    ui_.remove_timer(timer_);
    return;
  }
  if (!pending_.started) {
    // Endpoint and key are read on this first tick, so a setting stored between the start and the
    // tick still counts.
    std::string endpoint = ReadValue(kAiEndpointValue);
    if (endpoint.empty()) endpoint = pending_.provider->default_endpoint;
    if (endpoint.empty()) {
      end_relay([](const std::string& id) { return common::NativeErrorReply(id, "no endpoint for the provider"); });
      return;
    }
    // The body is passed on as the page built it; only the address and the headers are added here.
    pending_.transfer =
        start_transfer(endpoint, pending_.body, AiRelayHeaders(*pending_.provider, ReadValue(kAiKeyValue)));
    if (!pending_.transfer) {
      end_relay([](const std::string& id) { return common::NativeErrorReply(id, "the request could not be started"); });
      return;
    }
    pending_.started = true;
    pending_.started_ms = now_ms();
  }
  // Checked before the step, so an overdue relay is ended even if its answer has just come in.
  // With the default limit, 900000 ms still passes and 900001 ms ends it.
  if (now_ms() - pending_.started_ms > time_limit_ms) {
    const std::string error = "no answer within " + std::to_string(time_limit_ms / 1000) + " seconds";
    end_relay([&](const std::string& id) { return common::NativeErrorReply(id, error); });
    return;
  }
  switch (pending_.transfer->step()) {
    case PostTransfer::Step::kRunning: return;
    case PostTransfer::Step::kFinished: {
      // Status and body are copied into locals because end_relay destroys the transfer before it
      // calls the lambda. The same holds for the error text below.
      const long status = pending_.transfer->status();
      const std::string body = common::EncodeBase64(pending_.transfer->take_body());
      end_relay([&](const std::string& id) {
        return common::NativeDataReply(id, {common::ReplyNumber("status", status), common::ReplyText("body", body)});
      });
      return;
    }
    case PostTransfer::Step::kFailed: {
      const std::string error = "the request failed: " + pending_.transfer->error();
      end_relay([&](const std::string& id) { return common::NativeErrorReply(id, error); });
      return;
    }
  }
}
