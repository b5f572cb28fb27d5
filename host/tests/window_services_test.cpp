/*
 * Sends page messages through the dispatcher to the window services and checks what reaches a fake
 * UI: scripts for the page, dialogs, window positions and timers. A test first sets the fake's
 * answers or state, then sends a message as JSON, then reads what was recorded. Dialog answers are
 * used up in order, and an empty one stands for a cancelled dialog. The project and the save path
 * live in HostState(), which outlasts a single test, so tests that depend on them set them first.
 * Files go into a temporary home made for each test.
 */
#include "host/bridge/window_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "host/tests/fake_ui.h"
#include "common/script.h"
#include "host/core/shared_state.h"
#include "host/tests/temp_home.h"
#include "host/core/support.h"
#include "runtime/fs.h"

namespace {

// The real dispatcher with the real services installed, over a recording UI.
class Services : public testing::Test {
protected:
  // The body runs after all members are built, which install needs: bridge_ is declared last.
  // Without this call the dispatcher would have no services to pass a message to.
  Services() { services_.install(bridge_); }

  // The page's call form: pb_event({id, type, value}).
  void send(const std::string& type, const std::string& value) {
    // Building the message as JSON escapes quotes, backslashes and line breaks in the value. The
    // value must be valid UTF-8, because dump() throws on other bytes.
    bridge_.handle(nlohmann::json::array({{{"id", "quorlin"}, {"type", type}, {"value", value}}}).dump());
  }

  // Members are built in this order and destroyed in reverse. The home comes first, so the
  // environment already points to the temporary folder when the loop and services are built, and
  // it is removed last. The UI must come before the loop and the services, which are handed
  // references to it.
  TempHome home_;
  FakeUi ui_;
  HostLoop loop_{ui_, "1", "1"};
  WindowServices services_{ui_, loop_};
  BridgeDispatcher bridge_;
};

}  // namespace

// The limits 0.1 and 10 are themselves allowed. The rows build on each other: a refused value
// leaves the zoom as it was, so the rows from "0.09" to "-1" expect the 10 set before them. Moving
// a row changes what its neighbours must expect.
TEST_F(Services, ZoomIsAppliedOnlyWithinItsRangeAndReadBackWithTwoDecimals) {
  const std::pair<const char*, double> cases[] = {
      {"1.25", 1.25}, {"0.1", 0.1}, {"10", 10.0}, {"0.09", 10.0}, {"10.5", 10.0},
      {"abc", 10.0},  {"", 10.0},   {"-1", 10.0}, {"2.50", 2.5},
  };
  for (const auto& [value, zoom] : cases) {
    send("zoom", value);
    EXPECT_DOUBLE_EQ(ui_.zoom_factor, zoom) << value;
  }
  bridge_.handle(R"([{"id":"quorlin","type":"zoom","value":1.5}])");  // a number is no text: ignored
  EXPECT_DOUBLE_EQ(ui_.zoom_factor, 2.5);

  send("zoom", "1.25");
  send("get_zoom", "");
  EXPECT_EQ(ui_.scripts.back(), common::JsCallIfDefined("window._onZoomChange", {"1.25"}));
  ui_.zoom_factor = 0;  // no web view: the page is told 0.00 and ignores it
  send("get_zoom", "");
  EXPECT_EQ(ui_.scripts.back(), common::JsCallIfDefined("window._onZoomChange", {"0.00"}));
}

// The scheme is matched in either case and outer blanks are ignored. A web address needs "//" and
// something after it, a mail address needs text after the colon, and a line break inside refuses
// the whole address.
TEST_F(Services, ExternalAddressesOpenOnlyForWebAndMailSchemes) {
  const std::pair<const char*, ExternalUrlKind> cases[] = {
      {"https://example.org/a?b=c", ExternalUrlKind::kWeb},
      {"HTTP://example.org", ExternalUrlKind::kWeb},
      {"  http://x  ", ExternalUrlKind::kWeb},
      {"mailto:someone@example.org", ExternalUrlKind::kMail},
      {"file:///etc/passwd", ExternalUrlKind::kRefused},
      {"javascript:alert(1)", ExternalUrlKind::kRefused},
      {"data:text/html,hi", ExternalUrlKind::kRefused},
      {"http:no-host", ExternalUrlKind::kRefused},
      {"https://", ExternalUrlKind::kRefused},
      {"example.org", ExternalUrlKind::kRefused},
      {"mailto:", ExternalUrlKind::kRefused},
      {"http://a\nb", ExternalUrlKind::kRefused},
  };
  for (const auto& [address, kind] : cases) EXPECT_EQ(ClassifyExternalUrl(address), kind) << address;

  send("open_external_url", "file:///etc/passwd");
  send("open_external_url", "");
  EXPECT_FALSE(ui_.url_open);
  send("open_external_url", "mailto:a@b.c");
  // Comparing the whole list also proves that the refused file address never reached the desktop.
  EXPECT_EQ(ui_.desktop_opened, std::vector<std::string>{"mailto:a@b.c"});
  EXPECT_FALSE(ui_.url_open);
}

TEST_F(Services, TheUrlWindowIsCentredKeepsItsAddressAndClosesOnEscOrItsCloseButton) {
  // The window is centred on the main window, not on the screen, so the main window's corner is
  // added to half the difference in size: 100 + 159 = 259 and 50 - 10 = 40. A main window lower
  // than 720 gives the negative offset.
  ui_.main_x = 100, ui_.main_y = 50, ui_.main_width = 1599, ui_.main_height = 700;
  send("open_external_url", "https://first.example/");
  ASSERT_TRUE(ui_.url_open);
  EXPECT_EQ(ui_.url_shown, "https://first.example/");
  // (1599 - 1280) / 2 = 159; (700 - 720) / 2 truncates toward zero to -10.
  EXPECT_EQ(ui_.url_frame, (std::vector<int>{259, 40, 1280, 720}));

  // While the window is open, a further address is not loaded; the window is only brought to the
  // front. It has to be closed before another address can be shown.
  send("open_external_url", "https://second.example/");
  EXPECT_EQ(ui_.url_shown, "https://first.example/");
  EXPECT_EQ(ui_.url_activations, 1);

  // Esc arrives as a menu event carrying the URL window's id, the close button as a close event.
  // Both must leave the window ready to open again with a new address.
  loop_.on_event({RT_EVENT_MENU, kUrlWindow, kUrlWindowEscape});
  EXPECT_FALSE(ui_.url_open);
  send("open_external_url", "https://second.example/");
  EXPECT_EQ(ui_.url_shown, "https://second.example/");
  loop_.on_event({RT_EVENT_CLOSE, kUrlWindow, 0});
  EXPECT_FALSE(ui_.url_open);
  EXPECT_EQ(ui_.close_posts, 0);  // the editor itself is not asked to close
}

TEST_F(Services, ComponentsAreExportedAsTheTextGivenAndImportedAsTheFirstLine) {
  const std::string components = R"({"version":1,"components":[{"name":"Card \"A\" \\ é"}]})";
  // One answer for each of the first three exports: cancelled, a path whose folder is missing, and
  // a path that can be written.
  ui_.dialog_answers = {"", home_.path("out/missing-folder/x.quicomp"), home_.path("mine.quicomp")};
  send("export_components", components);  // cancelled: nothing written, nothing said
  EXPECT_TRUE(ui_.scripts.empty());
  send("export_components", components);  // the folder does not exist
  ASSERT_EQ(ui_.scripts.size(), 1u);
  EXPECT_NE(ui_.scripts[0].find("'error'"), std::string::npos);
  send("export_components", components);
  EXPECT_EQ(TempHome::read(home_.path("mine.quicomp")), components);
  EXPECT_NE(ui_.scripts.back().find("toast.exportSuccess"), std::string::npos);
  EXPECT_EQ(ui_.dialogs.size(), 3u);
  EXPECT_TRUE(ui_.dialogs[0].starts_with("save|")) << ui_.dialogs[0];
  // The empty text is caught before a dialog is opened, so the count stays at 3 and no answer is
  // needed.
  send("export_components", "");  // nothing to export: no dialog
  EXPECT_EQ(ui_.dialogs.size(), 3u);

  ui_.scripts.clear();
  // The import passes on the first line without its line end or a leading UTF-8 byte order mark.
  // In the first row the text stops before "\r\n", so the "second" line is dropped; the last row
  // has no line break and is taken whole.
  const std::pair<std::string, const char*> files[] = {
      {"{\"components\":[],\"name\":\"it's\"}\r\n  \"second\": 2\n}", "{\"components\":[],\"name\":\"it's\"}"},
      {"\xEF\xBB\xBF{\"a\":1}\n", "{\"a\":1}"},
      {"{\"only\":\"line\"}", "{\"only\":\"line\"}"},
  };
  for (const auto& [content, line] : files) {
    ui_.dialog_answers = {home_.write("in.quicomp", content)};
    send("import_components", "");
    ASSERT_FALSE(ui_.scripts.empty());
    EXPECT_EQ(ui_.scripts.back(), common::JsCallIfDefined("_onImportComponents", {line}));
  }
  ui_.scripts.clear();
  // Cancelled, a file that does not exist and an empty file: in none of these cases is the page
  // called.
  ui_.dialog_answers = {"", home_.path("absent.quicomp"), home_.write("empty.quicomp", "")};
  for (int i = 0; i < 3; ++i) send("import_components", "");
  EXPECT_TRUE(ui_.scripts.empty());
}

TEST_F(Services, TheStandaloneSavePathIsRememberedForTheUploadOrReportedCancelled) {
  // Quotes and a backslash in the path check that it reaches the page correctly escaped, while
  // HostState() keeps it unchanged.
  const std::string chosen = home_.path("it's \"here\"\\app");
  ui_.dialog_answers = {chosen, ""};
  // The slash in the name becomes "_"; left as it is, it would make the suggestion point into a
  // folder called My.
  send("standalone_save_request", "My/App");
  EXPECT_TRUE(ui_.dialogs.at(0).starts_with("save|Save the standalone application|" + home_.projects() + "My_App|"))
      << ui_.dialogs[0];
  EXPECT_EQ(HostState().standalone_save_path(), chosen);
  EXPECT_EQ(ui_.scripts.back(), common::JsCallIfDefined("window._standaloneSavePath", {chosen}));

  // With no name given the suggestion is "application". The dialog now opens in the home's root,
  // the folder of the path chosen just before.
  send("standalone_save_request", "");
  EXPECT_TRUE(
      ui_.dialogs.at(1).starts_with("save|Save the standalone application|" + home_.root().string() + "/application|"))
      << ui_.dialogs[1];
  // Cancelling also clears the path accepted earlier, so a later upload cannot write to the old
  // place.
  EXPECT_EQ(HostState().standalone_save_path(), "");
  EXPECT_EQ(ui_.scripts.back(), common::JsCallIfDefined("window._standaloneSavePath", {"cancelled"}));

  // A name that is not UTF-8 text could not come back from the page as a path: refused with a notice.
  ui_.dialog_answers = {home_.path("caf\xE9")};
  send("standalone_save_request", "App");
  EXPECT_EQ(HostState().standalone_save_path(), "");
  EXPECT_EQ(ui_.scripts.back(), common::JsCallIfDefined("window._standaloneSavePath", {"cancelled"}));
  // The notice is sent before the "cancelled" answer, which makes it the last script but one.
  EXPECT_NE(ui_.scripts.at(ui_.scripts.size() - 2).find("t('toast.fileNameNotUtf8', {name: "), std::string::npos);
}

// The dialog opens where the user builds: the last build's folder in this run, else the open
// project's folder, else the projects folder; never the program's own folder.
TEST_F(Services, TheStandaloneSaveDialogOpensInTheLastBuildFolderElseTheProjectsFolder) {
  // Cuts the folder out of the recorded dialog. The search starts at 5 to skip "save|" and so
  // finds the bar after the title; the + 1 at the end keeps the folder's slash. For
  // "save|T|/h/App|p" the start is 7 and "/App|" is at 9, which gives "/h/". It relies on the name
  // being App, as ask sends it.
  const auto folder_shown = [&] {
    const std::string& dialog = ui_.dialogs.back();  // "save|title|<folder>/App|pattern"
    const size_t start = dialog.find('|', 5) + 1;
    return dialog.substr(start, dialog.find("/App|") + 1 - start);
  };
  // Returns the folder in which this dialog opened, which was settled before the answer came. An
  // answer therefore shows its effect in the next call.
  const auto ask = [&](const std::string& answer) {
    ui_.dialog_answers = {answer};
    send("standalone_save_request", "App");
    return folder_shown();
  };
  // TempHome resets the open project but not the save path, so a path from an earlier test could
  // still be set here.
  HostState().set_standalone_save_path("");
  HostState().set_current_project("");
  EXPECT_EQ(ask(""), home_.projects());
  std::filesystem::create_directories(home_.projects() + "Demo");
  HostState().set_current_project("Demo");
  EXPECT_EQ(ask(""), home_.projects() + "Demo/");
  // A build that named its own path (the export dialog's field) counts as the last build.
  std::filesystem::create_directories(home_.path("Desktop"));
  HostState().set_standalone_save_path(home_.path("Desktop/Old"));
  EXPECT_EQ(ask(""), home_.path("Desktop") + "/");
  // Still the Desktop, although the answer lies in "out"; the next call shows the new folder.
  EXPECT_EQ(ask(home_.path("out/New")), home_.path("Desktop") + "/");
  // A cancelled dialog forgets the path for the upload but not the folder.
  std::filesystem::create_directories(home_.path("out"));
  EXPECT_EQ(ask(""), home_.path("out") + "/");
  EXPECT_EQ(HostState().standalone_save_path(), "");
  // A second cancel in a row starts from the same folder, so the first one did not wear it out.
  EXPECT_EQ(ask(""), home_.path("out") + "/");
  // Another project never gets the last one's build: neither its folder nor the path the server took.
  EXPECT_EQ(ask(home_.path("out/Demo")), home_.path("out") + "/");
  std::filesystem::create_directories(home_.projects() + "Other");
  HostState().set_current_project("Other");
  // Changing the project is enough to clear the path; no dialog or upload is needed in between.
  EXPECT_EQ(HostState().standalone_save_path(), "");
  EXPECT_EQ(ask(""), home_.projects() + "Other/");
  HostState().set_current_project("Demo");
  // The same rule for a path set directly, with no dialog: switching projects must drop its folder
  // too, or Other would open on the Desktop.
  HostState().set_standalone_save_path(home_.path("Desktop/Demo"));
  HostState().set_current_project("Other");
  EXPECT_EQ(ask(""), home_.projects() + "Other/");
  // The same project again keeps what it had.
  HostState().set_standalone_save_path(home_.path("Desktop/Other"));
  // Setting the name that is already open must not count as a change, or the path would be lost
  // before its upload.
  HostState().set_current_project("Other");
  EXPECT_EQ(HostState().standalone_save_path(), home_.path("Desktop/Other"));
}

TEST_F(Services, ClipboardAndThumbnailAndScrubMessagesReachTheirServices) {
  // Holds a backslash, both kinds of quotes and line breaks, each of which would break or alter a
  // script if put in unescaped.
  ui_.clipboard = "a\\b 'c'\n\"d\"\r\n";
  send("read_clipboard", "");
  EXPECT_EQ(ui_.scripts.back(), "window._clipboardText = " + common::JsString(ui_.clipboard) + ";");

  send("save_thumbnail", "Demo|iVBORw0KGgo=");  // the signature alone is a PNG start
  EXPECT_TRUE(std::filesystem::exists(ProjectThumbnailPath("Demo")));

  send("scrub_cursor_start", "10,20");
  // at() throws when the timer was never started, so a missing timer fails the test rather than
  // reading as 0.
  EXPECT_EQ(ui_.timers.at(kTimerScrubCursor), 8);
}

// The page gets a script only for a picked colour of exactly six hex digits, which is sent in
// capitals: "0a0b0c" becomes "0A0B0C". The check keeps text such as "'+x+'" out of the script.
TEST_F(Services, AScreenPickAnswersOnlyAPickedColourAndGivesTheEditorBackItsWindow) {
  struct Case {
    RtScreenPick result;
    const char* hex;
    const char* script;  // "" = nothing is sent
    int activations;
  };
  const Case cases[] = {
      {RtScreenPick::kPicked, "FF0000",
       "if (typeof window._applyPickedColor === 'function') window._applyPickedColor(\"FF0000\");", 1},
      {RtScreenPick::kPicked, "0a0b0c",
       "if (typeof window._applyPickedColor === 'function') window._applyPickedColor(\"0A0B0C\");", 1},
      {RtScreenPick::kPicked, "12345", "", 1},  // never anything but six digits
      {RtScreenPick::kPicked, "'+x+'", "", 1},
      {RtScreenPick::kCancelled, "", "", 1},    // Esc or a right click
      {RtScreenPick::kUnavailable, "", "", 0},  // no overlay was shown: nothing to give back
  };
  for (const Case& c : cases) {
    // The fake adds to these records, so they are emptied for each case. The pick counter is left
    // to run and is compared with the number of cases after the loop.
    ui_.scripts.clear();
    ui_.activations = 0;
    ui_.pick_result = c.result;
    ui_.pick_hex = c.hex;
    send("pick_screen_color", "");
    EXPECT_EQ(ui_.scripts.size(), c.script[0] ? 1u : 0u) << c.hex;
    // EXPECT_EQ does not end the test on a failure, so the list is checked again before back(),
    // which is undefined on an empty vector.
    if (c.script[0] && !ui_.scripts.empty()) {
      EXPECT_EQ(ui_.scripts.back(), c.script);
    }
    // Activation follows from the overlay having been shown, not from the colour: a pick with a
    // malformed colour or a cancelled one still brings the editor back to the front.
    EXPECT_EQ(ui_.activations, c.activations) << c.hex;
  }
  EXPECT_EQ(ui_.picks, 6);
  std::string log;
  // The unavailable pick sends the page nothing, but its reason must be found in the host log.
  ASSERT_TRUE(rt_file_read_all(HostLogPath(), log));
  EXPECT_NE(log.find("screen colour pick not available: no X11 display"), std::string::npos);
}
