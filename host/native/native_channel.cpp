/*
 * Answers the native requests of the editor page and the device preview by running reply scripts
 * in a web view. handle() parses the message and picks a branch by its type; file and dialog
 * requests are answered before it returns, while commands whose result is awaited go to a queue
 * that a timer steps. A snapshot or evaluation takes two stages: its script waits in a slot until
 * the preview's page is ready, and the page's later message is matched to that slot and passed on
 * to gadget 0. A slot is emptied before its reply goes out, so a stored callback id is answered at
 * most once.
 */
#include "host/native/native_channel.h"

#include "common/base64.h"
#include "common/native_files.h"
#include "common/script.h"
#include "host/core/support.h"

namespace {

// The preview page's pb_event message to the host (the bound call takes the argument list).
std::string PreviewMessage(std::string_view type, const std::string& value_expression) {
  // value_expression is pasted in as JavaScript source, so a caller passes either a variable's
  // name, such as v, or text already quoted by JsString.
  return "window.pb_event({id: 'quorlin', type: " + common::JsString(type) + ", value: " + value_expression + "})";
}

}  // namespace

// A failure while the page is read becomes the failure text in v and leaves by the same message,
// so the waiting slot is still answered.
std::string PreviewSnapshotScript() {
  // What the design shows now, as JSON text: its title, address, inner size and markup.
  return "(function () { var v; try { v = JSON.stringify({title: document.title, url: location.href, "
         "width: window.innerWidth, height: window.innerHeight, html: document.documentElement.outerHTML}); } "
         "catch (e) { v = " +
         common::JsString(kPreviewRelayFailed) + "; } " + PreviewMessage(kPreviewSnapshotReply, "v") + "; })();";
}

// The code travels as a string argument to the page's runner; the result comes back in a later
// message, not from this script.
std::string PreviewEvalScript(const std::string& code) {
  // A page without the runner answers at once, so the editor's request is not left waiting.
  return "if (typeof window.__qlEvalRun === 'function') window.__qlEvalRun(" + common::JsString(code) + "); else " +
         PreviewMessage(kPreviewEvalReply, common::JsString(kPreviewRelayFailed)) + ";";
}

std::string PreviewFixedScript() {
  // Starts the design afresh, as a new preview would.
  return "location.reload();";
}

void NativeChannel::handle(int gadget, const std::string& type, const std::string& value) {
  if (!type.starts_with("native_")) return;
  const common::NativeRequest request = common::ParseNativeRequest(value);
  const std::string& id = request.callback_id;
  // A request with an empty id is dropped silently; a malformed one is logged by its type only,
  // without the id itself.
  if (!common::IsNativeCallbackId(id)) {
    if (!id.empty()) HostLog("native request " + type + " dropped: its callback id is not well formed");
    return;
  }

  if (type == common::kOpenFileDialog || type == common::kSaveFileDialog) {
    file_dialog(gadget, type == common::kSaveFileDialog, request);
  } else if (type == common::kReadFile) {
    // An empty error text means success, whatever the number of bytes. The size counts the raw
    // bytes, not the Base64 text: 3 bytes travel as 4 characters with size 3.
    const common::NativeFileRead read = common::ReadFileForPage(request.text("path"));
    ui_.eval_script(gadget, read.error.empty()
                                ? common::NativeDataReply(
                                      id, {common::ReplyText("content", common::EncodeBase64(read.bytes)),
                                           common::ReplyNumber("size", static_cast<int64_t>(read.bytes.size()))})
                                : common::NativeErrorReply(id, read.error));
  } else if (type == common::kWriteFile) {
    const common::NativeFileWrite write = common::WriteFileForPage(request.text("path"), request.text("content"));
    ui_.eval_script(gadget, write.error.empty()
                                ? common::NativeDataReply(
                                      id, {common::ReplyNumber("bytesWritten", static_cast<int64_t>(write.written))})
                                : common::NativeErrorReply(id, write.error));
  } else if (type == common::kWsStart) {
    ui_.eval_script(gadget, common::NativeErrorReply(id, kWsNotAvailable));
  } else if (type == common::kWsStop) {
    ui_.eval_script(gadget, common::NativeDataReply(id));
  } else if (type == common::kRunCommand) {
    run_command(gadget, request);
  } else if (type.starts_with(kAssistantPrefix)) {
    // The gadget is tested first, so the preview gets the same refusal whether or not an assistant
    // is set.
    if (gadget != 0) ui_.eval_script(gadget, common::NativeErrorReply(id, "not allowed in the preview"));
    else if (!assistant_) ui_.eval_script(gadget, common::NativeErrorReply(id, "the assistant is not available yet"));
    else if (!assistant_->handle(gadget, type, request))
      ui_.eval_script(gadget, common::NativeErrorReply(id, "unknown request"));
  } else if (type == kPreviewSnapshot) {
    preview_snapshot(request);
  } else if (type == kPreviewScript) {
    // The success reply tells that the reload was handed to an open preview, not that the page has
    // finished loading again.
    if (preview_open()) ui_.eval_script(kPreviewGadget, PreviewFixedScript());
    ui_.eval_script(0, preview_open() ? common::NativeDataReply(id) : common::NativeErrorReply(id, "preview not open"));
  } else if (type == kPreviewClose) {
    // Closing a preview that is not open counts as success too.
    if (preview_open()) preview_->close_preview();
    ui_.eval_script(0, common::NativeDataReply(id));
  } else if (type == kPreviewEval) {
    preview_eval(request);
  } else {
    // A flow waiting on an operation that no host has would wait for ever.
    ui_.eval_script(gadget, common::NativeErrorReply(id, "unknown request"));
  }
}

void NativeChannel::file_dialog(int gadget, bool save, const common::NativeRequest& request) {
  const std::string pattern = common::DialogPatternFromFilter(request.text("filter"));
  const std::string default_name = request.text("defaultName");
  const std::string path = save ? ui_.save_file_dialog("Save file", default_name, pattern)
                                : ui_.open_file_dialog("Open file", default_name, pattern);
  ui_.eval_script(gadget, common::NativePathReply(request.callback_id, path));
}

void NativeChannel::run_command(int gadget, const common::NativeRequest& request) {
  const std::string command = request.text("command");
  const std::string& id = request.callback_id;
  if (command.empty()) {
    ui_.eval_script(gadget, common::NativeErrorReply(id, "empty command"));
  } else if (request.text("waitForResult") == "false") {
    // Only the exact text "false" leads here; any other value queues the command. Success means
    // that the command started and says nothing of how it ended.
    ui_.eval_script(gadget, common::CommandQueue::start_detached(command)
                                ? common::NativeDataReply(id)
                                : common::NativeErrorReply(id, "failed to start command"));
  } else if (!commands_.push({command, id, gadget})) {
    // An accepted command gets no reply here: the queue keeps the id and gadget with it. Only a
    // refused push is answered at once.
    ui_.eval_script(gadget, common::NativeErrorReply(id, "too many commands waiting"));
  }
}

void NativeChannel::preview_snapshot(const common::NativeRequest& request) {
  // The older request is answered before the new one is checked, so it ends as superseded even
  // when the new one then fails because no preview is open.
  fail_relay(snapshot_, "superseded");
  if (!preview_open()) {
    ui_.eval_script(0, common::NativeErrorReply(request.callback_id, "preview not open"));
    return;
  }
  relay(snapshot_, request.callback_id, PreviewSnapshotScript());
}

void NativeChannel::preview_eval(const common::NativeRequest& request) {
  fail_relay(evaluation_, "superseded");
  const auto code = common::DecodeBase64(request.text("code"));
  if (!preview_open() || !code || code->empty()) {
    // With the preview closed and the code bad as well, the closed preview is the reason given.
    ui_.eval_script(0, common::NativeErrorReply(request.callback_id, preview_open() ? "no code" : "preview not open"));
    return;
  }
  relay(evaluation_, request.callback_id, PreviewEvalScript(*code));
}

// The slot must be free on entry: assigning over a pending id would leave that request without a
// reply. Both callers run fail_relay first for this.
void NativeChannel::relay(PendingRelay& pending, const std::string& callback_id, std::string script) {
  pending = {callback_id, std::move(script), false};
  send_waiting_relays();
}

void NativeChannel::send_waiting_relays() {
  // preview_open() also covers a preview that was never set, so it has to come before the call
  // through preview_.
  if (!preview_open() || !preview_->preview_ready()) return;
  for (PendingRelay* pending : {&snapshot_, &evaluation_}) {
    if (pending->callback_id.empty() || pending->sent) continue;
    // Marked before the script runs, since answer_relay drops answers for an unsent slot and a
    // later pass would otherwise run the script again.
    pending->sent = true;
    ui_.eval_script(kPreviewGadget, pending->script);
  }
}

void NativeChannel::fail_relay(PendingRelay& pending, const std::string& why) {
  if (pending.callback_id.empty()) return;
  const std::string id = std::move(pending.callback_id);
  // A moved-from string has no promised content, so the reset is what really marks the slot as
  // free.
  pending = {};
  ui_.eval_script(0, common::NativeErrorReply(id, why));
}

void NativeChannel::preview_page_ready() { send_waiting_relays(); }

void NativeChannel::preview_page_gone(const std::string& why) {
  for (PendingRelay* pending : {&snapshot_, &evaluation_})
    if (pending->sent) fail_relay(*pending, why);
}

void NativeChannel::preview_closed() {
  fail_relay(snapshot_, "the preview was closed before it answered");
  fail_relay(evaluation_, "the preview was closed before it answered");
}

void NativeChannel::answer_relay(PendingRelay& pending, const std::string& value) {
  // Only the page that was given the relay's script answers it.
  if (pending.callback_id.empty() || !pending.sent) return;
  const std::string id = std::move(pending.callback_id);
  pending = {};
  // A snapshot is the text of a JSON object and begins with a brace, so it cannot be mistaken for
  // the failure text.
  if (value.empty() || value == kPreviewRelayFailed) {
    ui_.eval_script(0, common::NativeErrorReply(id, "the preview gave no answer"));
    return;
  }
  // Compares addresses, not contents, so it still tells the two slots apart after the reset above.
  const bool snapshot = &pending == &snapshot_;
  ui_.eval_script(0, common::NativeDataReply(
                         id, {common::ReplyText(snapshot ? "snapshot" : "result", common::EncodeBase64(value))}));
}
