/*
 * Checks the device preview from its size arithmetic up to its place in the host's event loop. The
 * first tests turn request text into a geometry; the fixture tests then open a preview on a fake
 * UI, send it window events and page messages, and read the scripts that reach the editor or the
 * preview. Relays enter through the native channel, wait until the preview's page has loaded, and
 * end in one answer or one error. The last test wires commands, loop, channel and preview together
 * with the host's callbacks.
 */
#include "host/preview/device_preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "common/base64.h"
#include "host/commands/commands.h"
#include "host/loop/event_loop.h"
#include "host/tests/fake_ui.h"
#include "host/preview/preview_geometry.h"
#include "host/core/project_paths.h"
#include "common/script.h"
#include "host/tests/temp_home.h"

namespace {

// The position and size that requests are centred on, and the size a request without a usable one
// falls back to.
constexpr int kMainX = 100, kMainY = 50, kMainWidth = 1600, kMainHeight = 900;

PreviewGeometry Geometry(const std::string& value, int screen_height = 1080) {
  return ComputePreviewGeometry(ParsePreviewRequest(value), kMainX, kMainY, kMainWidth, kMainHeight, screen_height);
}

// Where the preview's page says it is once loaded.
const std::string kPageAddress = "http://127.0.0.1:56789/tmp/quorlin_preview.html?t=5";

// The preview page's pb_event call as the web view passes it: the argument list as JSON text.
std::string PageCall(const std::string& type, const std::string& value) {
  // The value stays a string, so JSON passed in it is escaped once more and has to be parsed a
  // second time by the receiver.
  return nlohmann::json::array({{{"id", "quorlin"}, {"type", type}, {"value", value}}}).dump();
}

class Preview : public testing::Test {
protected:
  // The channel and the preview need each other: the preview takes the channel when it is built,
  // and the channel gets its pointer back here, once both exist. The members depend on their
  // declaration order, ui_ before channel_ before preview_.
  Preview() { channel_.set_preview(&preview_); }

  // Counts the notices among the editor's scripts since they were last cleared, so a test that
  // reopens the preview has to clear ui_.scripts to count afresh.
  int closed_told() const {
    int n = 0;
    for (const auto& s : ui_.scripts) n += s == common::JsCallIfDefined("window._pbPreviewClosed", {});
    return n;
  }

  TempHome home_;
  FakeUi ui_;
  NativeChannel channel_{ui_, kTimerQueuedCommand};
  DevicePreview preview_{ui_, channel_, kPageAddress};
};

}  // namespace

TEST(PreviewGeometryTable, SizesLimitsAndFallbacks) {
  // Sizes count when above 100 and below 4000, fractions are cut off (640.9 gives 640), and a
  // limit of zero or less means no minimum or a maximum of 8192. The minimum is applied before the
  // maximum: with minW 500, maxW 300 and w 400 the width rises to 500 and then drops to 300, while
  // the reported min_width stays 500.
  const struct {
    const char* value;
    int width, height;
    int min_width, min_height, max_width, max_height;
  } cases[] = {
      {R"({"minW":0,"minH":0,"maxW":0,"maxH":0,"w":1024,"h":768})", 1024, 768, 0, 0, 8192, 8192},
      {R"({"w":100,"h":4000})", kMainWidth, kMainHeight, 0, 0, 8192, 8192},  // out of range: the main window's
      {R"({"w":4000,"h":100})", kMainWidth, kMainHeight, 0, 0, 8192, 8192},
      {R"({"w":101,"h":3999})", 101, 3999, 0, 0, 8192, 8192},  // the range's ends are taken
      {R"({"w":3999,"h":101})", 3999, 101, 0, 0, 8192, 8192},
      {R"({"w":0,"h":0})", kMainWidth, kMainHeight, 0, 0, 8192, 8192},              // an unmeasured canvas
      {R"({"minW":500,"maxW":300,"w":400,"h":400})", 300, 400, 500, 0, 300, 8192},  // crossed: the maximum wins
      {R"({"minW":700,"minH":650,"w":400,"h":400})", 700, 650, 700, 650, 8192, 8192},
      {R"({"maxW":320,"maxH":240,"w":1024,"h":768})", 320, 240, 0, 0, 320, 240},
      {R"({"minW":-5,"minH":-1,"maxW":-3,"maxH":-9,"w":640,"h":480})", 640, 480, 0, 0, 8192, 8192},
      {R"({"w":"1024","h":null,"minW":"9"})", kMainWidth, kMainHeight, 0, 0, 8192, 8192},  // no numbers
      {R"({"w":640.9,"h":480.2})", 640, 480, 0, 0, 8192, 8192},
      {"not json", kMainWidth, kMainHeight, 0, 0, 8192, 8192},
      {"", kMainWidth, kMainHeight, 0, 0, 8192, 8192},
      {"[1024,768]", kMainWidth, kMainHeight, 0, 0, 8192, 8192},
  };
  for (const auto& c : cases) {
    const PreviewGeometry g = Geometry(c.value);
    EXPECT_EQ(g.width, c.width) << c.value;
    EXPECT_EQ(g.height, c.height) << c.value;
    EXPECT_EQ(g.min_width, c.min_width) << c.value;
    EXPECT_EQ(g.min_height, c.min_height) << c.value;
    EXPECT_EQ(g.max_width, c.max_width) << c.value;
    EXPECT_EQ(g.max_height, c.max_height) << c.value;
  }
}

TEST(PreviewGeometryTable, CentredOnTheMainWindowAndMarkedWhenTallerThanTheScreen) {
  const PreviewGeometry small = Geometry(R"({"w":1024,"h":768})");
  // With these numbers x is 100 + 576 / 2 = 388 and y is 50 + 132 / 2 = 116.
  EXPECT_EQ(small.x, kMainX + (kMainWidth - 1024) / 2);
  EXPECT_EQ(small.y, kMainY + (kMainHeight - 768) / 2);
  EXPECT_FALSE(small.taller_than_screen);

  // Larger than the main window: it starts above and left of it (division truncating toward zero).
  const PreviewGeometry large = Geometry(R"({"w":3001,"h":2001})");
  EXPECT_EQ(large.x, kMainX + (kMainWidth - 3001) / 2);
  // The literal numbers pin the rounding: -1401 / 2 gives -700, where rounding down would give
  // -701.
  EXPECT_EQ(large.x, 100 - 700);
  EXPECT_EQ(large.y, 50 - 550);
  EXPECT_TRUE(large.taller_than_screen);
  // A window exactly as tall as the screen is not marked; one pixel more is.
  EXPECT_FALSE(Geometry(R"({"w":1024,"h":1080})", 1080).taller_than_screen);
  EXPECT_TRUE(Geometry(R"({"w":1024,"h":1081})", 1080).taller_than_screen);
  EXPECT_FALSE(Geometry(R"({"w":1024,"h":3000})", 0).taller_than_screen);  // screen unknown

  EXPECT_EQ(PreviewTitle(1024, 768, false), "Preview 1024 x 768");
  // Compares the two titles without fixing the wording of the mark.
  EXPECT_NE(PreviewTitle(1024, 2000, true), PreviewTitle(1024, 2000, false));
}

TEST_F(Preview, OpensAtTheClampedSizeWithThePostedPageAndTheTitleFollowsItsSize) {
  // Lower than the requested 768, so the window opens with the marked title.
  ui_.screen = 700;
  preview_.open(R"({"minW":0,"minH":0,"maxW":0,"maxH":0,"w":1024,"h":768})");
  ASSERT_EQ(ui_.preview_openings.size(), 1u);
  const PreviewWindowSpec& spec = ui_.preview_openings[0];
  EXPECT_EQ(spec.url, "http://127.0.0.1:56789/tmp/quorlin_preview.html?t=5");
  EXPECT_EQ(std::vector<int>({spec.x, spec.y, spec.width, spec.height}),
            std::vector<int>(
                {ui_.main_x + (ui_.main_width - 1024) / 2, ui_.main_y + (ui_.main_height - 768) / 2, 1024, 768}));
  EXPECT_EQ(std::vector<int>({spec.min_width, spec.min_height, spec.max_width, spec.max_height}),
            std::vector<int>({0, 0, 8192, 8192}));
  EXPECT_EQ(spec.title, PreviewTitle(1024, 768, true));  // taller than the 700-pixel screen
  EXPECT_TRUE(preview_.preview_open());

  // The first resize drops the mark.
  ui_.preview_width = 800, ui_.preview_height = 600;
  // The event carries no size. The new one is set on the fake UI beforehand, and the title is made
  // from what the UI reports when the event arrives.
  preview_.on_event({RT_EVENT_SIZE, kPreviewWindow, 0});
  EXPECT_EQ(ui_.preview_title, "Preview 800 x 600");
  preview_.on_event({RT_EVENT_SIZE, 0, 0});  // the main window's: not the preview's business
  EXPECT_EQ(ui_.preview_title, "Preview 800 x 600");
  // Neither opening nor resizing sends the editor a script.
  EXPECT_TRUE(ui_.scripts.empty());
}

TEST_F(Preview, EscAndTheCloseButtonCloseItAndTheEditorIsToldOnce) {
  // Both ways of closing run on the same preview object, so the second round also shows that it
  // opens again after a close.
  for (const RtEvent first :
       {RtEvent{RT_EVENT_MENU, kPreviewWindow, kPreviewWindowEscape}, RtEvent{RT_EVENT_CLOSE, kPreviewWindow, 0}}) {
    ui_.scripts.clear();
    preview_.open(R"({"w":640,"h":480})");
    preview_.on_event(first);
    EXPECT_FALSE(ui_.preview_exists);
    EXPECT_FALSE(preview_.preview_open());
    // Both keys pressed, or a close queued behind Esc: still one notice.
    preview_.on_event({RT_EVENT_CLOSE, kPreviewWindow, 0});
    preview_.on_event({RT_EVENT_MENU, kPreviewWindow, kPreviewWindowEscape});
    EXPECT_EQ(closed_told(), 1);
  }
  ui_.scripts.clear();
  preview_.on_event({RT_EVENT_MENU, kPreviewWindow, 1});  // another shortcut number: nothing
  EXPECT_TRUE(ui_.scripts.empty());
}

TEST_F(Preview, ANewPreviewReplacesAnOpenOneWithoutTellingAndAWindowThatCannotOpenUncoversTheEditor) {
  preview_.open(R"({"w":640,"h":480})");
  preview_.open(R"({"w":800,"h":600})");
  EXPECT_EQ(ui_.preview_openings.size(), 2u);
  // A notice here would uncover the editor while the second preview is already showing.
  EXPECT_EQ(closed_told(), 0);
  EXPECT_TRUE(preview_.preview_open());

  // From here the fake refuses to open a window. The editor has asked for a preview and must still
  // hear that there is none, so the failed opening itself sends the closed notice.
  ui_.preview_opens = false;
  ui_.preview_exists = false;
  preview_.open(R"({"w":800,"h":600})");
  EXPECT_EQ(closed_told(), 1);
  EXPECT_FALSE(preview_.preview_open());
}

TEST_F(Preview, ThePreviewPagesMessagesReachTheRelaysTheThumbnailOrTheNativeChannel) {
  preview_.open(R"({"w":640,"h":480})");
  // The fake keeps the page's message handler given at opening. Calling an empty one would throw,
  // hence the assert.
  ASSERT_TRUE(ui_.preview_page);

  // A relay the editor asked for: answered in the editor.
  ui_.preview_page(PageCall("_preview_loaded", kPageAddress));
  // The data member is JSON text inside JSON text, and its code is Base64: MQ== stands for 1.
  channel_.handle(0, "native_preview_eval", R"({"cbId":"cb_1_v","data":"{\"code\":\"MQ==\"}"})");
  ui_.preview_page(PageCall("_preview_eval_reply", R"({"ok":true,"result":1})"));
  // The page's whole reply text, its ok member included, goes back Base64-encoded under the
  // callback id of the request.
  EXPECT_EQ(ui_.scripts.back(),
            common::NativeDataReply("cb_1_v",
                                    {common::ReplyText("result", common::EncodeBase64(R"({"ok":true,"result":1})"))}));
  // The count is taken after the real answer. It must hold through the stray replies below and
  // still hold at the end of the test.
  const size_t editor_scripts = ui_.scripts.size();
  ui_.preview_page(PageCall("_preview_eval_reply", R"({"ok":true,"result":2})"));  // nothing pending
  ui_.preview_page(PageCall("_preview_snapshot_reply", "{}"));
  EXPECT_EQ(ui_.scripts.size(), editor_scripts);

  // The capture of the design becomes the project's thumbnail.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
  // The value is the project name, a bar and the picture in Base64; the file must hold the decoded
  // bytes unchanged.
  ui_.preview_page(PageCall("save_thumbnail", "Demo|" + common::EncodeBase64(png)));
  EXPECT_EQ(TempHome::read(ProjectThumbnailPath("Demo")), png);

  // The design's own requests are answered in the preview; a wrapped call is read the same way.
  ui_.other_scripts.clear();
  // Here the argument list sits inside one more array.
  ui_.preview_page(nlohmann::json::array({nlohmann::json::array({{{"id", "_native"},
                                                                  {"type", "native_ws_stop"},
                                                                  {"value", R"({"cbId":"cb_2_w","data":"{}"})"}}})})
                       .dump());
  ui_.preview_page(PageCall("native_ws_stop", R"({"cbId":"cb_3_w","data":"{}"})"));
  ui_.preview_page(PageCall("delete", "Demo"));  // an editor command: not from here
  ui_.preview_page("not json");
  ui_.preview_page("[]");
  EXPECT_EQ(ui_.scripts_in(kPreviewGadget),
            (std::vector<std::string>{common::NativeDataReply("cb_2_w"), common::NativeDataReply("cb_3_w")}));
  EXPECT_EQ(ui_.scripts.size(), editor_scripts);
}

// The editor may ask as soon as it has asked for the preview: what it asks waits for the page and is
// answered once; a page that goes takes the answer of what it was given along, and says so.
TEST_F(Preview, RelaysAskedWhileThePageLoadsWaitForItAndAreAlwaysAnswered) {
  // Counts the scripts run in the preview, as opposed to ui_.scripts, which holds the editor's.
  const auto relayed = [&] { return ui_.scripts_in(kPreviewGadget).size(); };
  preview_.open(R"({"w":640,"h":480})");
  EXPECT_EQ(ui_.preview_openings.back().start_script, PreviewLoadScript());
  // Asked in the order evaluation, snapshot. Both are held back: no script goes to the preview and
  // no answer to the editor.
  channel_.handle(0, "native_preview_eval", R"({"cbId":"cb_1_v","data":"{\"code\":\"MQ==\"}"})");
  channel_.handle(0, "native_preview_snapshot", R"({"cbId":"cb_2_s","data":"{}"})");
  EXPECT_EQ(relayed(), 0u);
  EXPECT_TRUE(ui_.scripts.empty());
  // The view's first, empty document is no page.
  ui_.preview_page(PageCall("_preview_loading", ""));
  ui_.preview_page(PageCall("_preview_loaded", "about:blank"));
  EXPECT_EQ(relayed(), 0u);
  ui_.preview_page(PageCall("_preview_loaded", kPageAddress));
  // The load releases both, the snapshot ahead of the evaluation although it was asked second.
  EXPECT_EQ(ui_.scripts_in(kPreviewGadget),
            (std::vector<std::string>{PreviewSnapshotScript(), PreviewEvalScript("1")}));
  ui_.preview_page(PageCall("_preview_snapshot_reply", R"({"title":"Design"})"));
  EXPECT_EQ(ui_.scripts.back(),
            common::NativeDataReply("cb_2_s",
                                    {common::ReplyText("snapshot", common::EncodeBase64(R"({"title":"Design"})"))}));

  // The page reloads before it answered: told; a relay asked meanwhile goes to the new page.
  ui_.preview_page(PageCall("_preview_loading", ""));
  // Just cb_1_v is told, since the snapshot was already answered. Its script went to a page that
  // no longer exists, so waiting on would leave the editor without an answer.
  EXPECT_EQ(ui_.scripts.back(), common::NativeErrorReply("cb_1_v", "the preview's page was left before it answered"));
  channel_.handle(0, "native_preview_eval", R"({"cbId":"cb_3_v","data":"{\"code\":\"Mg==\"}"})");
  // cb_3_v is pending but not yet given to a page, so this late reply must not be taken as its
  // answer.
  ui_.preview_page(PageCall("_preview_eval_reply", R"({"ok":true,"result":1})"));  // the old page's, too late
  EXPECT_EQ(ui_.scripts.back(), common::NativeErrorReply("cb_1_v", "the preview's page was left before it answered"));
  ui_.preview_page(PageCall("_preview_loaded", kPageAddress));
  // Mg== is 2 in Base64: the waiting request went out once the new page had loaded.
  EXPECT_EQ(ui_.scripts_in(kPreviewGadget).back(), PreviewEvalScript("2"));

  // Closed before it answered: told, once.
  channel_.handle(0, "native_preview_snapshot", R"({"cbId":"cb_4_s","data":"{}"})");
  const size_t before = ui_.scripts.size();
  preview_.on_close();
  // The scripts added by the close alone; iterator arithmetic takes a signed offset, hence the
  // cast.
  const std::vector<std::string> told(ui_.scripts.begin() + static_cast<long>(before), ui_.scripts.end());
  // The order is part of the check: the snapshot's error, the evaluation's error, and the closed
  // notice last, after every open relay has been answered.
  EXPECT_EQ(told,
            (std::vector<std::string>{common::NativeErrorReply("cb_4_s", "the preview was closed before it answered"),
                                      common::NativeErrorReply("cb_3_v", "the preview was closed before it answered"),
                                      common::JsCallIfDefined("window._pbPreviewClosed", {})}));
  // With nothing left pending, a later preview cannot answer a request made to this one.
  EXPECT_TRUE(channel_.snapshot_pending().empty());
  EXPECT_TRUE(channel_.evaluation_pending().empty());
}

TEST_F(Preview, ThePreviewCommandOpensItAndTheLoopRoutesItsEventsAndTheCommandTimer) {
  HostLoop loop(ui_, "1", "1");
  EditorCommands commands(ui_, loop, home_.path("program") + "/");
  // These three callbacks are the joints between the parts: the command opens the preview, the
  // timer drives the channel's queued command, and events of other windows reach the preview.
  commands.open_preview = [&](const std::string& value) { preview_.open(value); };
  loop.queued_command_step = [&] { channel_.run_queued_command(); };
  loop.other_window_event = [&](const RtEvent& event) { preview_.on_event(event); };

  commands.handle("quorlin", "preview", R"({"w":640,"h":480})");
  ASSERT_EQ(ui_.preview_openings.size(), 1u);
  EXPECT_EQ(ui_.preview_openings[0].width, 640);
  EXPECT_TRUE(ui_.scripts.empty()) << "the page is not told anything while the preview is open";

  channel_.handle(0, "native_run_command", R"({"cbId":"cb_1_r","data":"{\"command\":\"echo hi\"}"})");
  // Stands in for the real timer. It ticks until the channel drops the timer, which ends the
  // command, or until 5000 rounds of at least a millisecond have passed, so a stuck command fails
  // the test instead of hanging it.
  for (int i = 0; i < 5000 && ui_.timers.count(kTimerQueuedCommand); ++i) {
    loop.on_event({RT_EVENT_TIMER, 0, kTimerQueuedCommand});
    usleep(1000);
  }
  // The output arrives as printed, with the newline that echo adds.
  EXPECT_EQ(ui_.scripts.back(),
            common::NativeDataReply("cb_1_r", {common::ReplyText("result", common::EncodeBase64("hi\n")),
                                               common::ReplyNumber("exitCode", 0)}));

  // The window number in the event is what makes the loop hand it to other_window_event.
  EXPECT_TRUE(loop.on_event({RT_EVENT_CLOSE, kPreviewWindow, 0}));
  EXPECT_FALSE(ui_.preview_exists);
  EXPECT_EQ(closed_told(), 1);
  EXPECT_EQ(ui_.activations, 0) << "closing the preview asks the editor nothing";
}
