// Only the view's own page reaches the program: where a view's frames may go (a table of addresses),
// and in a real web view, that a frame of another origin finds no handler, that the top frame stays on
// its page whatever a script asks, that a page rewritten with document.open keeps its bindings, and that
// a call leaves while the page stays busy.
// The web-view tests need a display (run under xvfb-run); skipped without one.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "runtime/gtk/gui_internal.h"
#include "runtime/gui.h"

namespace {

using rt_gtk::Navigation;

constexpr const char* kOwn = "http://127.0.0.1:41311/?t=5";

TEST(SamePage, SchemeHostPortAndPathWhateverTheQueryAndFragment) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {kOwn, "http://127.0.0.1:41311/", true},
      {kOwn, "http://127.0.0.1:41311/?t=6#top", true},
      {kOwn, "http://127.0.0.1:41311", true},  // no path is "/"
      {"HTTP://Example.COM/a", "http://example.com/a", true},
      {"http://example.com/", "http://example.com:80/", true},         // the scheme's own port
      {"https://example.com/", "https://example.com:443/x/..", true},  // dot segments resolved
      {kOwn, "http://127.0.0.1:41312/", false},
      {kOwn, "https://127.0.0.1:41311/", false},
      {kOwn, "http://localhost:41311/", false},
      {kOwn, "http://127.0.0.1:41311/index.html", false},
      {kOwn, "http://127.0.0.1:41311/tmp/quorlin_project.json", false},
      {"data:text/html,<p>a", "data:text/html,<p>a#x", true},
      {"data:text/html,<p>a", "data:text/html,<p>b", false},
      {"about:blank", "about:blank", true},
      {kOwn, "", false},
      {"", "", false},
      {kOwn, "not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rt_gtk::same_page(c.a, c.b), c.same) << c.a << " | " << c.b;
}

TEST(NavigationDecision, TheOwnPageLoadsLinksTheUserFollowsGoOutsideTheRestIsRefused) {
  const struct {
    const char* target;
    bool new_window;
    bool by_user;
    bool web_pages;
    Navigation expected;
    bool top_frame;  // whether the top frame may show it
  } cases[] = {
      {"http://127.0.0.1:41311/?t=9#x", false, false, false, Navigation::kLoad, true},
      // Another page of the own server: a frame may load it; the top frame is held back.
      {"http://127.0.0.1:41311/other.html", false, false, false, Navigation::kLoad, false},
      {"http://127.0.0.1:41311/ext:/home/me/page.html", false, false, false, Navigation::kLoad, false},
      // Another server is never asked: the user's link goes to the default program, anything else nowhere.
      {"https://example.com/", false, true, false, Navigation::kOpenOutside, false},
      {"https://example.com/", false, false, false, Navigation::kRefuse, false},
      {"http://127.0.0.1:41312/", false, false, false, Navigation::kRefuse, false},
      {"http://localhost:41311/", false, false, false, Navigation::kRefuse, false},
      {"https://127.0.0.1:41311/", false, false, false, Navigation::kRefuse, false},
      {"data:text/html,<script>1</script>", false, false, false, Navigation::kLoad, false},
      {"about:srcdoc", false, false, false, Navigation::kLoad, false},
      {"about:blank", false, false, false, Navigation::kRefuse, false},
      {"blob:http://127.0.0.1:41311/5e1f", false, false, false, Navigation::kLoad, false},
      // Nothing else loads anywhere; mail goes to the mail program when the user asked.
      {"file:///etc/passwd", false, true, false, Navigation::kRefuse, false},
      {"file:///home/me/design.qui", false, false, false, Navigation::kRefuse, false},
      {"mailto:someone@example.com", false, true, false, Navigation::kOpenOutside, false},
      {"mailto:someone@example.com", false, false, false, Navigation::kRefuse, false},
      {"javascript:alert(1)", false, true, false, Navigation::kRefuse, false},
      {"ftp://example.com/", false, true, false, Navigation::kRefuse, false},
      {"quorlin-x:run", false, true, false, Navigation::kRefuse, false},
      // A new window never opens here: the user's link goes to the default program.
      {"https://example.com/", true, true, false, Navigation::kOpenOutside, false},
      {"https://example.com/", true, false, false, Navigation::kRefuse, false},
      {"http://127.0.0.1:41311/", true, true, false, Navigation::kOpenOutside, true},
      {"file:///etc/passwd", true, true, false, Navigation::kRefuse, false},
      // A view of web pages follows web addresses in its top frame, and nothing else.
      {"https://example.com/a", false, false, true, Navigation::kLoad, true},
      {"file:///etc/passwd", false, true, true, Navigation::kRefuse, false},
  };
  for (const auto& c : cases) {
    rt_gtk::NavigationRequest request;
    request.own_page = kOwn;
    request.target = c.target;
    request.new_window = c.new_window;
    request.by_user = c.by_user;
    request.web_pages = c.web_pages;
    EXPECT_EQ(rt_gtk::decide_navigation(request), c.expected) << c.target;
    EXPECT_EQ(rt_gtk::top_frame_may_show(kOwn, c.target, c.web_pages), c.top_frame) << c.target;
  }
  // Before the program has given the view a page, its top frame may show none.
  EXPECT_FALSE(rt_gtk::top_frame_may_show("", kOwn, false));
}

TEST(DroppedAddresses, OnlyLocalFilesReachTheView) {
  const struct {
    const char* list;
    const char* kept;
  } cases[] = {
      {"file:///home/me/a.png\r\nfile:///home/me/b%20c.mp4\r\n",
       "file:///home/me/a.png\r\nfile:///home/me/b%20c.mp4\r\n"},
      {"javascript:fetch('/x')//\r\n", ""},
      {"  JavaScript:alert(1)\n", ""},
      {"https://example.com/page\nfile:///tmp/x.qui\n", "file:///tmp/x.qui\r\n"},
      {"data:text/html,<script>1</script>\r\n", ""},
      {"# a comment\r\nFILE:///tmp/Upper.txt", "FILE:///tmp/Upper.txt\r\n"},
      {"file:\r\nfilex:/y\r\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rt_gtk::dropped_local_files(c.list), c.kept) << c.list;
}

// A hidden window with a view whose own page is a page of the test's (on an origin without a server).
class OwnPage : public testing::Test {
protected:
  static constexpr int kWindow = 61;
  static constexpr int kGuard = 62;
  static constexpr int kGadget = 61;
  static constexpr int kCall = 20061;

  void SetUp() override {
    int argc = 0;
    char** argv = nullptr;
    if (!rt_gui_init(&argc, &argv)) GTEST_SKIP() << "no display";
    ASSERT_TRUE(rt_window_open(kWindow, 0, 0, 400, 300, "own page", RT_WINDOW_INVISIBLE));
    ASSERT_TRUE(rt_window_open(kGuard, 0, 0, 10, 10, "guard", RT_WINDOW_INVISIBLE));
    ASSERT_TRUE(rt_webview_create(kGadget, kWindow));
    auto calls = calls_;
    ASSERT_TRUE(rt_webview_bind_callback(kGadget, "probe", [calls](const std::string& args) {
      calls->push_back(args);
      rt_event_post(kCall, kWindow);
      return std::string("answer");
    }));
  }
  void TearDown() override {
    rt_window_close(kWindow);
    rt_window_close(kGuard);
  }

  void load(const std::string& body) {
    ASSERT_TRUE(rt_gtk::load_own_html(kGadget, "<!doctype html><html><body>" + body + "</body></html>", kOwn));
  }

  // Waits until `count` calls have come (false after `limit_ms`), then lets `settle_ms` pass for late ones.
  // The bound is for a page that never answers: a loaded machine can take many seconds to start a web process.
  bool wait_for_calls(size_t count, int settle_ms = 0, int limit_ms = 120000) {
    rt_window_add_timer(kGuard, 1, limit_ms);
    while (calls_->size() < count) {
      const RtEvent event = rt_window_wait_event();
      if (event.code == RT_EVENT_TIMER && event.window == kGuard) return false;
    }
    rt_window_remove_timer(kGuard, 1);
    if (settle_ms > 0) {
      rt_window_add_timer(kGuard, 2, settle_ms);
      for (;;) {
        const RtEvent event = rt_window_wait_event();
        if (event.code == RT_EVENT_TIMER && event.window == kGuard && event.object == 2) break;
      }
      rt_window_remove_timer(kGuard, 2);
    }
    return true;
  }

  std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
};

// What a frame tries: every way to the handler it might find. Reported to the page that holds it.
constexpr const char* kFrameTries = R"JS(
  var tried = [];
  var attempt = function (name, f) {
    try { var r = f(); tried.push(name + (r && typeof r.then === 'function' ? ' sent' : ' nothing')); if (r && r.catch) r.catch(function () {}); }
    catch (e) { tried.push(name + ' refused'); }
  };
  attempt('handler', function () { return window.webkit.messageHandlers.probe.postMessage(['from the frame']); });
  attempt('channel', function () { return window.__rtPost('probe', ['from the frame']); });
  attempt('parent', function () { return parent.probe('from the frame'); });
  attempt('own', function () { return window.probe('from the frame'); });
  parent.postMessage(tried.join(', '), '*');
)JS";

TEST_F(OwnPage, AFrameOfAnotherOriginFindsNoHandler) {
  // An opaque-origin frame (sandboxed srcdoc) and a data: frame, each of another origin than the page.
  std::string srcdoc = std::string("<script>") + kFrameTries + "</script>";
  for (std::string::size_type at = 0; (at = srcdoc.find('"', at)) != std::string::npos; at += 6)
    srcdoc.replace(at, 1, "&quot;");
  load(
      "<script>var heard = 0; addEventListener('message', function (e) { probe('frame', e.data); });</script>"
      "<iframe sandbox=\"allow-scripts\" srcdoc=\"" +
      srcdoc +
      "\"></iframe>"
      "<iframe src=\"data:text/html,<script>" +
      std::string(kFrameTries) + "</script>\"></iframe>");
  ASSERT_TRUE(wait_for_calls(2, 500));
  ASSERT_EQ(calls_->size(), 2u) << testing::PrintToString(*calls_);
  for (const std::string& call : *calls_)
    EXPECT_EQ(call, R"(["frame","handler refused, channel refused, parent refused, own refused"])");
}

TEST_F(OwnPage, TheTopFrameStaysOnItsPageWhateverAScriptAsks) {
  for (const char* elsewhere : {"http://127.0.0.1:1/elsewhere.html", "http://127.0.0.1:41311/tmp/quorlin_project.json",
                                "data:text/html,<script>probe(1)<\\/script>", "file:///etc/hostname", "about:blank"}) {
    calls_->clear();
    load(std::string("<script>probe('loaded'); location = '") + elsewhere +
         "'; setTimeout(function () { probe('still here', location.href); }, 700);</script>");
    ASSERT_TRUE(wait_for_calls(2, 300)) << elsewhere << ": " << testing::PrintToString(*calls_);
    EXPECT_EQ(*calls_, (std::vector<std::string>{R"(["loaded"])", std::string(R"(["still here",")") + kOwn + "\"]"}))
        << elsewhere;
    EXPECT_STREQ(webkit_web_view_get_uri(rt_gtk::web_view(kGadget)), kOwn) << elsewhere;
  }
}

// The page's way to the program goes once, to its own start-up script: asked again, from the page
// itself or from a frame of its origin, it is never handed out.
TEST_F(OwnPage, TheChannelIsHandedOutOncePerPage) {
  load(
      "<script>addEventListener('rt-page-channel', function (e) { probe('offered', String(e.data)); }, true);"
      "dispatchEvent(new Event('rt-page-channel-ask'));"
      "setTimeout(function () { dispatchEvent(new Event('rt-page-channel-ask')); }, 50);</script>"
      "<iframe srcdoc=\"<script>parent.dispatchEvent(new parent.Event('rt-page-channel-ask'));"
      "setTimeout(function () { parent.probe('done'); }, 400);</script>\"></iframe>");
  ASSERT_TRUE(wait_for_calls(1, 500));
  EXPECT_EQ(*calls_, (std::vector<std::string>{R"(["done"])"}));
}

TEST_F(OwnPage, APageRewrittenWithDocumentOpenKeepsItsBindings) {
  load(
      "<script>probe('first').then(function (answer) { document.open(); "
      "document.write('<p>rewritten</p><scr' + 'ipt>probe(\\'after\\', ' + JSON.stringify(answer) + ').then(function "
      "(a) { probe(\\'again\\', a); });</scr' + 'ipt>'); "
      "document.close(); });</script>");
  ASSERT_TRUE(wait_for_calls(3));
  EXPECT_EQ(*calls_, (std::vector<std::string>{R"(["first"])", R"(["after","answer"])", R"(["again","answer"])"}));
}

// A call leaves when it is made, even while the page keeps its thread busy afterwards (the editor's page
// goes on drawing its frame right after telling the program it is ready).
TEST_F(OwnPage, ACallReachesTheProgramWhileThePageStaysBusy) {
  auto calls = calls_;
  auto times = std::make_shared<std::vector<std::chrono::steady_clock::time_point>>();
  ASSERT_TRUE(rt_webview_bind_callback(kGadget, "probe", [calls, times](const std::string& args) {
    calls->push_back(args);
    times->push_back(std::chrono::steady_clock::now());
    rt_event_post(kCall, kWindow);
    return std::string("answer");
  }));
  load("<script>probe('first'); var end = Date.now() + 2000; while (Date.now() < end) {} probe('second');</script>");
  // A web process started on a busy machine may take long to begin: the wait is generous.
  ASSERT_TRUE(wait_for_calls(2, 0, 60000));
  EXPECT_EQ(*calls_, (std::vector<std::string>{R"(["first"])", R"(["second"])"}));
  EXPECT_GE(times->at(1) - times->at(0), std::chrono::milliseconds(1000));
}

}  // namespace
