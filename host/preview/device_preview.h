// The device-preview window (window 1, web view 1): the editor page posts the preview page to the
// server, then sends the preview command with its canvas's size limits; the host opens the window at
// that size centred on the editor, shows the page, keeps the title telling its inner size and tells
// the editor page when it closes (window._pbPreviewClosed). The preview page's own messages come to
// on_message (UI_PreviewCallback): the answers of the relays the editor asked for, the thumbnail
// capture, and native requests, which are answered in the preview.
#pragma once
#include <string>
#include <string_view>

#include "host/ui/host_ui.h"
#include "host/native/native_channel.h"
#include "runtime/gui.h"

class DevicePreview : public PreviewLink {
public:
  // `page_url`: where the server serves the posted preview page.
  DevicePreview(HostUi& ui, NativeChannel& channel, std::string page_url)
      : ui_(ui), channel_(channel), page_url_(std::move(page_url)) {}

  // The preview command. A preview that is open is replaced (its page is not told it closed).
  void open(const std::string& value);
  // OnSizePreviewWindow: the title follows the inner size (the mark of a too tall window goes).
  void on_size();
  // OnClosePreviewWindow: closes the window and tells the editor page, once per opening.
  void on_close();
  // UI_PreviewCallback: one pb_event call of the preview page.
  void on_message(const std::string& args_json);
  // The preview window's events from the main loop (size, close button, Esc).
  void on_event(const RtEvent& event);

  bool preview_open() const override { return open_ && ui_.preview_window_exists(); }
  bool preview_ready() const override { return preview_open() && page_ready_; }
  void close_preview() override { on_close(); }

private:
  HostUi& ui_;
  NativeChannel& channel_;
  std::string page_url_;
  bool open_ = false;        // from opening until on_close
  bool page_ready_ = false;  // the page now shown has been parsed and its scripts have run
};

// What the preview's web view runs at the start of each page: it tells the host when a page begins
// to load ("_preview_loading") and when it is there ("_preview_loaded", with its address), so the
// editor's relays reach the page itself, never one that is going or not yet there.
std::string PreviewLoadScript();
inline constexpr std::string_view kPreviewLoading = "_preview_loading";
inline constexpr std::string_view kPreviewLoaded = "_preview_loaded";
