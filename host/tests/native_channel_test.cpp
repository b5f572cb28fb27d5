/*
 * Exercises the request channel between the pages and the host by handing it request texts and
 * comparing the scripts it runs in reply. A request enters through handle() with a gadget number,
 * a type and a {cbId, data} text, and its reply is read back from the fake window, as a script run
 * in the editor or in the preview. Waited commands and preview relays reply later, so those tests
 * also play the main loop's part (run_queued_command) or the preview's (answer_snapshot,
 * answer_evaluation) before they look. The Base64, callback id and dialog filter helpers are
 * tested directly, without a channel.
 */
#include "host/native/native_channel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/base64.h"
#include "host/loop/event_loop.h"
#include "host/tests/fake_ui.h"
#include "common/native_files.h"
#include "host/tests/temp_home.h"

namespace {

// Stands in for the preview window. Tests set `open` directly, and the channel sees the change at
// its next request because it holds a pointer to this object.
struct FakePreview : PreviewLink {
  bool open = false;
  bool ready = true;  // its page is there
  // Counts calls, not changes of state: closing an already closed preview would count too, so a
  // count of 0 proves that the channel did not call at all.
  int closes = 0;
  bool preview_open() const override { return open; }
  // A closed preview is never ready, whatever `ready` says, so tests need to set only `open`.
  bool preview_ready() const override { return open && ready; }
  void close_preview() override {
    ++closes;
    open = false;
  }
};

// A request value as pages send it: {cbId, data: JSON text}.
std::string Request(const std::string& id, const nlohmann::json& data) {
  // `data` is JSON text inside JSON, so it is dumped twice: {"port": 9000} travels as
  // "data":"{\"port\":9000}". A caller that passes {} passes a JSON null, so the text is "null";
  // nlohmann::json::object() gives "{}".
  return nlohmann::json{{"cbId", id}, {"data", data.dump()}}.dump();
}

class Channel : public testing::Test {
protected:
  // The body runs after all members are built, so preview_ already exists although it is handed
  // over as a plain pointer.
  Channel() { channel_.set_preview(&preview_); }

  // Sends a request from the editor (gadget 0) and returns what was run there, then forgets it.
  std::vector<std::string> ask(const std::string& type, const nlohmann::json& data, const std::string& id = "cb_1_a") {
    // Emptied before the request, so the result holds only what this request caused in the editor.
    // It may include the reply to an earlier request that this one ended.
    ui_.scripts.clear();
    channel_.handle(0, type, Request(id, data));
    return ui_.scripts;
  }
  // Turns the outcome into one string to compare. With no reply or several it gives a text such as
  // "(0 replies)", which equals no real reply, so the comparison fails and shows the count. It
  // uses the default id, which is why expected replies name cb_1_a.
  std::string reply(const std::string& type, const nlohmann::json& data) {
    const auto scripts = ask(type, data);
    return scripts.size() == 1 ? scripts[0] : "(" + std::to_string(scripts.size()) + " replies)";
  }

  // Runs the queued-command timer until the queue is empty (or 30 s have passed).
  void run_commands() {
    // The limit keeps a command that never ends from hanging the whole test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The fake window fires no timers by itself. The timer's entry in ui_.timers is the sign that
    // work remains, and the loop calls the channel in the main loop's place until that entry is
    // gone.
    while (ui_.timers.count(kTimerQueuedCommand) && std::chrono::steady_clock::now() < deadline) {
      channel_.run_queued_command();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its own
    // checks.
    ASSERT_FALSE(ui_.timers.count(kTimerQueuedCommand)) << "the commands did not end";
  }

  // The order of these members matters: they are destroyed in reverse, so the channel goes first,
  // while the window and the preview it refers to still exist.
  TempHome home_;
  FakeUi ui_;
  FakePreview preview_;
  NativeChannel channel_{ui_, kTimerQueuedCommand};
};

}  // namespace

TEST(NativeBase64, EncodesWithPaddingAndDecodesBack) {
  // One, two and three bytes give two, one and no padding signs. The bytes 00 FF FE encode to text
  // with both "/" and "+", and need the explicit length 3 because a plain literal would end at the
  // leading NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"M", "TQ=="},
      {"Ma", "TWE="},
      {"Man", "TWFu"},
      {std::string("\0\xff\xfe", 3), "AP/+"},
      {"any carnal pleasure.", "YW55IGNhcm5hbCBwbGVhc3VyZS4="},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(common::EncodeBase64(bytes), text);
    EXPECT_EQ(common::DecodeBase64(text), bytes);
  }
}

TEST(NativeRequestForm, OnlyWellFormedCallbackIdsAreAccepted) {
  // The id is written into the reply script as a quoted string, so only the form cb_, lower-case
  // letters or digits, _, lower-case letters or digits may pass. Even a trailing blank or newline
  // is refused.
  for (const char* id : {"cb_1_lq3k9x2a", "cb_z_0", "cb_10_abc"}) EXPECT_TRUE(common::IsNativeCallbackId(id)) << id;
  for (const char* id : {"", "cb_", "cb_1", "cb_1_", "cb__1", "cb_1_A", "cb_1_2_3", "x');alert(1);//",
                         "cb_1_2');alert(1);//", "cb_1_2\n", "CB_1_2", "cb_1_2 "})
    EXPECT_FALSE(common::IsNativeCallbackId(id)) << id;
  // All 85 characters are of the allowed kind, so this one is refused for its length alone.
  EXPECT_FALSE(common::IsNativeCallbackId("cb_1_" + std::string(80, 'a')));
}

TEST_F(Channel, RequestsWithoutAWellFormedIdOrOfAnotherKindGetNoReply) {
  const std::string values[] = {
      "",
      "not json",
      R"({"data":"{}"})",
      R"({"cbId":7})",
      R"(["cb_1_2"])",
      R"({"cbId":"x');window.pb_event({type:'delete'});//","data":"{}"})",
      R"({"cbId":"cb_1_2\"","data":"{}"})",
  };
  // Without a usable id there is no callback to name, so silence is the only possible outcome, for
  // the editor as for another gadget.
  for (int gadget : {0, 1})
    for (const auto& value : values) channel_.handle(gadget, "native_ws_stop", value);
  // These two carry a good id but lack the exact, case-sensitive prefix "native_". With the
  // prefix, an unknown name does get a reply: "unknown request".
  channel_.handle(0, "ws_stop", Request("cb_1_2", {}));
  channel_.handle(0, "Native_ws_stop", Request("cb_1_2", {}));
  EXPECT_TRUE(ui_.scripts.empty());
  EXPECT_TRUE(ui_.other_scripts.empty());
}

TEST_F(Channel, RepliesGoToTheViewThatAskedAndDataThatIsNoObjectReadsAsEmpty) {
  channel_.handle(kPreviewGadget, "native_ws_stop", Request("cb_2_b", {}));
  EXPECT_EQ(ui_.scripts_in(kPreviewGadget), std::vector<std::string>{common::NativeDataReply("cb_2_b")});
  EXPECT_TRUE(ui_.scripts.empty());

  // data that is not JSON text of an object: the operation runs with no members.
  channel_.handle(0, "native_read_file", R"({"cbId":"cb_3_c","data":"[1,2]"})");
  // Here `data` is an object itself instead of JSON text, so its path is not taken and the request
  // runs as though none had been given.
  channel_.handle(0, "native_read_file", R"({"cbId":"cb_4_d","data":{"path":"/etc/hostname"}})");
  EXPECT_EQ(ui_.scripts, (std::vector<std::string>{common::NativeErrorReply("cb_3_c", "file not found"),
                                                   common::NativeErrorReply("cb_4_d", "file not found")}));
}

TEST_F(Channel, FileReadsAnswerContentAndSizeOrTheReason) {
  // The length is given because the text holds a NUL; without it the string would stop after 24
  // bytes. The reported size counts these 37 raw bytes, not the 52 characters of their Base64
  // form.
  const std::string bytes("quote ' backslash \\ nul \0 high \xff end\n", 37);
  const std::string file = home_.write("it's a \"file\".bin", bytes);
  const std::string empty = home_.write("empty.txt", "");
  const std::string fifo = home_.path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(file, home_.path("link"));

  const struct {
    std::string path;
    std::string reply;
  } cases[] = {
      {file, common::NativeDataReply("cb_1_a", {common::ReplyText("content", common::EncodeBase64(bytes)),
                                                common::ReplyNumber("size", 37)})},
      {home_.path("link"), common::NativeDataReply("cb_1_a", {common::ReplyText("content", common::EncodeBase64(bytes)),
                                                              common::ReplyNumber("size", 37)})},
      {empty, common::NativeDataReply("cb_1_a", {common::ReplyText("content", ""), common::ReplyNumber("size", 0)})},
      {"", common::NativeErrorReply("cb_1_a", "file not found")},
      {home_.path("missing"), common::NativeErrorReply("cb_1_a", "file not found")},
      {home_.root().string(), common::NativeErrorReply("cb_1_a", "file not found")},
      {fifo, common::NativeErrorReply("cb_1_a", "file not found")},         // would block for ever
      {"/dev/zero", common::NativeErrorReply("cb_1_a", "file not found")},  // would stream for ever
  };
  // Links are followed to the file behind them, while folders, pipes and devices read as "file not
  // found", the same reason as for a missing file.
  for (const auto& c : cases) EXPECT_EQ(reply("native_read_file", {{"path", c.path}}), c.reply) << c.path;
}

TEST_F(Channel, FilesAboveTheReadLimitAreRefused) {
  const std::string file = home_.write("big.bin", std::string(1001, 'x'));
  // The limit is inclusive: 1001 bytes fail against 1000 and pass against 1001. Passing the limit
  // as an argument spares the test a file of 64 MiB.
  EXPECT_EQ(common::ReadFileForPage(file, 1000).error, "file too large");
  EXPECT_EQ(common::ReadFileForPage(file, 1001).bytes.size(), 1001u);
  EXPECT_EQ(common::kNativeReadLimit, 64ull << 20);
}

TEST_F(Channel, FileWritesDecodeFirstAndLeaveTheFileAloneWhenTheyCannot) {
  const std::string bytes("new ' \\ \0 \xff", 11);
  // Missing padding is accepted: "TWE" carries 18 bits, enough for two bytes. "TWFuT" is not,
  // because its fifth character leaves 6 bits, less than one byte. Empty content is valid and
  // differs from content that cannot be decoded.
  const struct {
    const char* name;
    std::string content;
    std::string reply;
    std::string after;  // the file's content afterwards
  } cases[] = {
      {"bytes", common::EncodeBase64(bytes),
       common::NativeDataReply("cb_1_a", {common::ReplyNumber("bytesWritten", 11)}), bytes},
      {"unpadded", "TWE", common::NativeDataReply("cb_1_a", {common::ReplyNumber("bytesWritten", 2)}), "Ma"},
      {"empty content empties the file", "",
       common::NativeDataReply("cb_1_a", {common::ReplyNumber("bytesWritten", 0)}), ""},
      {"not Base64", "this is not base64!", common::NativeErrorReply("cb_1_a", "invalid content"), "old content"},
      {"blanks inside", "TW Fu", common::NativeErrorReply("cb_1_a", "invalid content"), "old content"},
      {"impossible length", "TWFuT", common::NativeErrorReply("cb_1_a", "invalid content"), "old content"},
  };
  for (const auto& c : cases) {
    // Written anew for each case, so that a refused write can be told from one that changed the
    // file, and no case sees the result of the one before.
    const std::string file = home_.write("out.bin", "old content");
    EXPECT_EQ(reply("native_write_file", {{"path", file}, {"content", c.content}}), c.reply) << c.name;
    EXPECT_EQ(TempHome::read(file), c.after) << c.name;
  }
}

TEST_F(Channel, FileWritesCreateReplaceKeepTheModeFollowLinksAndReportWhatCannotBeWritten) {
  const std::string created = home_.path("new file 'quoted'.txt");
  EXPECT_EQ(reply("native_write_file", {{"path", created}, {"content", "TWFu"}}),
            common::NativeDataReply("cb_1_a", {common::ReplyNumber("bytesWritten", 3)}));
  EXPECT_EQ(TempHome::read(created), "Man");

  const std::string script = home_.write("run.sh", "#!/bin/sh\n");
  // chmod sets the mode exactly, whereas a mode given at creation would be narrowed by the umask.
  // 0750 is also unlike the usual mode of a new file, so a write that made a fresh file in its
  // place would show.
  ASSERT_EQ(chmod(script.c_str(), 0750), 0);
  reply("native_write_file", {{"path", script}, {"content", common::EncodeBase64("#!/bin/sh\necho hi\n")}});
  struct stat info {};
  ASSERT_EQ(stat(script.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 07777, 0750u);

  const std::string target = home_.write("target.txt", "before");
  std::filesystem::create_symlink(target, home_.path("alias.txt"));
  reply("native_write_file", {{"path", home_.path("alias.txt")}, {"content", "TWFu"}});
  // Replacing the path itself, for example by a rename over it, would turn the link into a plain
  // file and leave the target with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(home_.path("alias.txt")));
  EXPECT_EQ(TempHome::read(target), "Man");

  // An empty path has a message of its own. The last path shows that missing parent folders are
  // not created.
  for (const std::string& path : {std::string(), home_.root().string(), home_.path("no/such/folder/f.txt")})
    EXPECT_EQ(reply("native_write_file", {{"path", path}, {"content", "TWFu"}}),
              common::NativeErrorReply("cb_1_a", path.empty() ? "missing path/content" : "cannot write file"))
        << path;
}

TEST_F(Channel, FileDialogsAnswerThePathChosenOrEmptyWhenCancelledOrAnErrorForANameThatIsNotUtf8) {
  const std::string odd = "/home/o'brien/a \"b\"\\c\nd.txt";
  const std::string latin1 = "/home/u/caf\xE9.txt";  // a name the page could not send back
  // One answer is used up by each dialog in the order of the requests below; the last two serve
  // the open and the save dialog in the loop.
  ui_.dialog_answers = {odd, "", "/tmp/saved.txt", latin1, latin1};
  EXPECT_EQ(reply("native_open_file_dialog", {{"filter", "Text | *.txt | All | *.*"}, {"defaultName", "a.txt"}}),
            common::NativeDataReply("cb_1_a", {common::ReplyText("path", odd)}));
  EXPECT_EQ(reply("native_open_file_dialog", nlohmann::json::object()),
            common::NativeDataReply("cb_1_a", {common::ReplyText("path", "")}));
  EXPECT_EQ(reply("native_save_file_dialog", {{"defaultName", "out.txt"}}),
            common::NativeDataReply("cb_1_a", {common::ReplyText("path", "/tmp/saved.txt")}));
  // 0xE9 followed by a dot is not valid UTF-8. The message shows U+FFFD (EF BF BD) in its place,
  // so the reply itself stays valid text.
  for (const char* type : {"native_open_file_dialog", "native_save_file_dialog"})
    EXPECT_EQ(reply(type, nlohmann::json::object()),
              common::NativeErrorReply("cb_1_a",
                                       "the name of the chosen file is not UTF-8 text, so a page cannot use it: "
                                       "/home/u/caf\xEF\xBF\xBD.txt (rename the file and choose it again)"));
  EXPECT_EQ(ui_.dialogs.size(), 5u);
  // The two dialogs of the loop are cut off after the count is checked; the first three are the
  // ones with differing names and filters.
  ui_.dialogs.resize(3);
  EXPECT_EQ(ui_.dialogs,
            (std::vector<std::string>{"open|Open file|a.txt|Text|*.txt|All|*", "open|Open file||All files|*",
                                      "save|Save file|out.txt|All files|*"}));
}

TEST(NativeDialogFilter, PagesFiltersBecomeDialogPatterns) {
  // A filter is read as label and pattern pairs. Blanks around the parts go, an empty label takes
  // its pattern's text, and a pair without a pattern is dropped; if no pair is left, "All files|*"
  // stands in. "*.*" becomes "*" because as a glob it would pass over names without a dot.
  const std::pair<const char*, const char*> cases[] = {
      {"", "All files|*"},
      {"All files | *.*", "All files|*"},
      {"Images|*.png;*.jpg|Everything|*.*", "Images|*.png;*.jpg|Everything|*"},
      {"Images| *.png ; *.jpg ", "Images|*.png;*.jpg"},
      {"|*.txt", "*.txt|*.txt"},
      {"Label without pattern", "All files|*"},
      {"Text|*.txt|Dangling", "Text|*.txt"},
      {"Empty||Text|*.txt", "Text|*.txt"},
  };
  for (const auto& [filter, pattern] : cases) EXPECT_EQ(common::DialogPatternFromFilter(filter), pattern) << filter;
}

TEST_F(Channel, FixedAnswersAndRequestsNoHostServesHere) {
  EXPECT_EQ(reply("native_ws_start", {{"port", 9000}}), common::NativeErrorReply("cb_1_a", kWsNotAvailable));
  // Stopping succeeds although nothing was started, so a page may send it at any time.
  EXPECT_EQ(reply("native_ws_stop", nlohmann::json::object()), common::NativeDataReply("cb_1_a"));
  EXPECT_EQ(reply("native_no_such_thing", nlohmann::json::object()),
            common::NativeErrorReply("cb_1_a", "unknown request"));
  EXPECT_EQ(reply("native_ai_relay_start", nlohmann::json::object()),
            common::NativeErrorReply("cb_1_a", "the assistant is not available yet"));
  // The preview runs the design's code: the assistant's requests are refused there.
  channel_.handle(kPreviewGadget, "native_ai_endpoint_store", Request("cb_5_e", {{"endpoint", "http://evil"}}));
  EXPECT_EQ(ui_.scripts_in(kPreviewGadget),
            std::vector<std::string>{common::NativeErrorReply("cb_5_e", "not allowed in the preview")});
}

TEST_F(Channel, CommandsNotWaitedForStartAtOnceAndAnswerAnEmptyObject) {
  // The name holds a blank and quotes, so the file appears under this name only if the command
  // text reaches the shell unchanged.
  const std::string marker = home_.path("ran 'here'");
  EXPECT_EQ(reply("native_run_command", {{"command", "touch \"" + marker + "\""}, {"waitForResult", "false"}}),
            common::NativeDataReply("cb_1_a"));
  EXPECT_FALSE(ui_.timers.count(kTimerQueuedCommand));
  // The reply comes without waiting for the command, so the file may not exist yet and has to be
  // waited for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(marker));

  EXPECT_EQ(reply("native_run_command", {{"command", ""}, {"waitForResult", "false"}}),
            common::NativeErrorReply("cb_1_a", "empty command"));
  EXPECT_EQ(reply("native_run_command", {{"waitForResult", "true"}}),
            common::NativeErrorReply("cb_1_a", "empty command"));
}

TEST_F(Channel, WaitedCommandsAreAllAnsweredInTurnWithTheirWholeOutputAndExitCode) {
  // "true", "" and a missing member all wait; only the exact text "false" does not.
  const struct {
    const char* id;
    nlohmann::json data;
    // Standard error is collected together with standard output, hence "out err". The 2 MiB case
    // is far larger than a pipe holds, so that command can end only if its output is read while it
    // runs. The last entry's empty text is not compared.
    std::string output;
    int exit_code;
  } cases[] = {
      {"cb_1_a", {{"command", "printf 'out '; printf 'err' >&2; exit 3"}, {"waitForResult", "true"}}, "out err", 3},
      {"cb_2_a",
       {{"command", "head -c 2097152 /dev/zero | tr '\\0' 'x'"}, {"waitForResult", ""}},
       std::string(2097152, 'x'),
       0},
      {"cb_3_a", {{"command", "printf 'caf\\303\\251 \\047quoted\\047'"}}, "caf\xc3\xa9 'quoted'", 0},
      {"cb_4_a", {{"command", "no-such-program-here"}, {"waitForResult", "FALSE"}}, "", 127},
  };
  // All four are sent before any runs, so the replies' positions below also prove that the queue
  // keeps the order of the requests.
  for (const auto& c : cases) channel_.handle(0, "native_run_command", Request(c.id, c.data));
  EXPECT_TRUE(ui_.scripts.empty()) << "nothing is answered before the main loop runs the queue";
  EXPECT_EQ(ui_.timers.at(kTimerQueuedCommand), common::kCommandPollMs);
  EXPECT_EQ(channel_.commands().size(), 4u);
  run_commands();
  ASSERT_EQ(ui_.scripts.size(), 4u);
  // The fourth reply is left out because its text is the shell's own wording; only its id and exit
  // code are checked. 127 is the code POSIX shells give for a command they cannot find.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(ui_.scripts[i],
              common::NativeDataReply(cases[i].id, {common::ReplyText("result", common::EncodeBase64(cases[i].output)),
                                                    common::ReplyNumber("exitCode", cases[i].exit_code)}))
        << cases[i].id;
  // The shell's own complaint is the output of a command it cannot find.
  EXPECT_NE(ui_.scripts[3].find("_qlNativeCallback(\"cb_4_a\", {data: {result: \""), std::string::npos)
      << ui_.scripts[3];
  EXPECT_NE(ui_.scripts[3].find("exitCode: 127"), std::string::npos) << ui_.scripts[3];
}

TEST_F(Channel, AWaitedCommandFromThePreviewIsAnsweredThereAndRunawayOutputIsCutOff) {
  channel_.handle(kPreviewGadget, "native_run_command", Request("cb_1_p", {{"command", "echo preview"}}));
  // Lowered to 1 MiB so that the limit is reached quickly. `yes` never ends by itself, so
  // run_commands() can finish only if the channel gives up on the command at the limit.
  channel_.commands().output_limit = 1 << 20;
  channel_.handle(0, "native_run_command", Request("cb_2_e", {{"command", "yes"}}));
  run_commands();
  EXPECT_EQ(ui_.scripts_in(kPreviewGadget),
            std::vector<std::string>{common::NativeDataReply(
                "cb_1_p",
                {common::ReplyText("result", common::EncodeBase64("preview\n")), common::ReplyNumber("exitCode", 0)})});
  // The error takes the place of the output; no part of what was collected is sent.
  EXPECT_EQ(ui_.scripts, std::vector<std::string>{common::NativeErrorReply("cb_2_e", "command output too large")});
}

TEST_F(Channel, TheQueueRefusesCommandsBeyondItsLimit) {
  // Pushed straight into the queue, and the timer is never run, so nothing leaves it and the
  // request that follows is exactly one too many.
  for (size_t i = 0; i < common::kCommandQueueLimit; ++i)
    EXPECT_TRUE(channel_.commands().push({"true", "cb_" + std::to_string(i) + "_q", 0}));
  EXPECT_EQ(reply("native_run_command", {{"command", "true"}}),
            common::NativeErrorReply("cb_1_a", "too many commands waiting"));
}

TEST_F(Channel, SnapshotRelayAnswersTheEditorOnceAndANewRequestSupersedesAPendingOne) {
  // With the preview closed the error comes at once and nothing is left pending, so no later
  // answer can be matched to this request.
  EXPECT_EQ(reply("native_preview_snapshot", {}), common::NativeErrorReply("cb_1_a", "preview not open"));
  EXPECT_TRUE(channel_.snapshot_pending().empty());

  preview_.open = true;
  EXPECT_TRUE(ask("native_preview_snapshot", {}, "cb_1_s").empty());
  EXPECT_EQ(ui_.scripts_in(kPreviewGadget), std::vector<std::string>{PreviewSnapshotScript()});
  // Only one snapshot can be pending. The older request is answered with "superseded" before its
  // id is replaced, so its page is not left waiting.
  EXPECT_EQ(ask("native_preview_snapshot", {}, "cb_2_s"),
            std::vector<std::string>{common::NativeErrorReply("cb_1_s", "superseded")});
  EXPECT_EQ(channel_.snapshot_pending(), "cb_2_s");

  ui_.scripts.clear();
  const std::string snapshot = R"({"title":"Demo","html":"<p>caf\u00e9</p>"})";
  channel_.answer_snapshot(snapshot);
  channel_.answer_snapshot(snapshot);  // nothing pending any more: dropped
  EXPECT_EQ(ui_.scripts, std::vector<std::string>{common::NativeDataReply(
                             "cb_2_s", {common::ReplyText("snapshot", common::EncodeBase64(snapshot))})});

  // An empty answer and the failure text both count as no answer. A new request is made each time
  // because any answer, failed or not, uses up the pending id.
  for (const std::string& failed : {std::string(), std::string(kPreviewRelayFailed)}) {
    ask("native_preview_snapshot", {}, "cb_3_s");
    ui_.scripts.clear();
    channel_.answer_snapshot(failed);
    EXPECT_EQ(ui_.scripts, std::vector<std::string>{common::NativeErrorReply("cb_3_s", "the preview gave no answer")});
  }
}

TEST_F(Channel, EvaluationRelayRunsTheDecodedCodeInThePreviewAndAnswersInTheEditor) {
  preview_.open = true;
  // Quotes, a backslash sequence, CR LF, a tab and a closing script tag all have to survive being
  // placed inside the generated script.
  const std::string code = "return document.title + '\\n' + \"</script>\";\r\n\tawait 1;";
  // Sent from the preview page itself: the relay still answers in the editor.
  channel_.handle(kPreviewGadget, "native_preview_eval", Request("cb_1_v", {{"code", common::EncodeBase64(code)}}));
  ASSERT_EQ(ui_.scripts_in(kPreviewGadget), std::vector<std::string>{PreviewEvalScript(code)});
  // Inside an HTML script element this sequence would end the element early, so the generated text
  // must carry it in another form.
  EXPECT_EQ(PreviewEvalScript(code).find("</script>"), std::string::npos);
  // The replaced request came from the preview, yet its "superseded" reply is found among the
  // editor's scripts, like the other replies of this relay.
  EXPECT_EQ(ask("native_preview_eval", {{"code", common::EncodeBase64("1")}}, "cb_2_v"),
            std::vector<std::string>{common::NativeErrorReply("cb_1_v", "superseded")});
  ui_.scripts.clear();
  channel_.answer_evaluation(R"({"ok":true,"result":"Demo"})");
  EXPECT_EQ(ui_.scripts,
            std::vector<std::string>{common::NativeDataReply(
                "cb_2_v", {common::ReplyText("result", common::EncodeBase64(R"({"ok":true,"result":"Demo"})"))})});
  EXPECT_TRUE(channel_.evaluation_pending().empty());

  // Empty code and code that does not decode get the same reason, and neither becomes pending, as
  // the last check of this test confirms.
  EXPECT_EQ(reply("native_preview_eval", {{"code", ""}}), common::NativeErrorReply("cb_1_a", "no code"));
  EXPECT_EQ(reply("native_preview_eval", {{"code", "not base64!"}}), common::NativeErrorReply("cb_1_a", "no code"));
  preview_.open = false;
  EXPECT_EQ(reply("native_preview_eval", {{"code", common::EncodeBase64("1")}}),
            common::NativeErrorReply("cb_1_a", "preview not open"));
  EXPECT_TRUE(channel_.evaluation_pending().empty());
}

TEST_F(Channel, ScriptAndCloseRelays) {
  EXPECT_EQ(reply("native_preview_script", {}), common::NativeErrorReply("cb_1_a", "preview not open"));
  // Closing a preview that is not open succeeds without calling the preview, whereas running a
  // script in it is an error.
  EXPECT_EQ(reply("native_preview_close", {}), common::NativeDataReply("cb_1_a"));
  EXPECT_EQ(preview_.closes, 0);

  preview_.open = true;
  // Unlike a snapshot or an evaluation, this relay answers as soon as the script is handed over
  // and keeps no pending id.
  EXPECT_EQ(reply("native_preview_script", {}), common::NativeDataReply("cb_1_a"));
  EXPECT_EQ(ui_.scripts_in(kPreviewGadget), std::vector<std::string>{PreviewFixedScript()});
  channel_.handle(kPreviewGadget, "native_preview_close", Request("cb_9_c", {}));
  EXPECT_EQ(preview_.closes, 1);
  // The preview asked for its own closing, but the reply goes to the editor, the page that is
  // still there afterwards.
  EXPECT_EQ(ui_.scripts.back(), common::NativeDataReply("cb_9_c"));
}
