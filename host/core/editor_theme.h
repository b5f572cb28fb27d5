// What the editor's window shows before its page has painted: the frame's background under the editor
// theme the page stored last, so a start never flashes a colour of the other theme. The colours are the
// page's own body background (--ql-bg in editor/shell/shell.css, and editor/shell/theme-light.css).
#pragma once
#include <cstdint>
#include <string>

inline constexpr uint32_t kEditorDarkBackground = 0x0f1115;
inline constexpr uint32_t kEditorLightBackground = 0xf1f5f9;

// The stored theme as the page reads it (editor/shell/head.js): exactly "light" is the light theme,
// anything else (nothing stored included) the dark one.
inline uint32_t EditorStartBackground(const std::string& stored_theme) {
  return stored_theme == "light" ? kEditorLightBackground : kEditorDarkBackground;
}
