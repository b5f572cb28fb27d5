/*
 * Derives start-up choices from the payload's settings and the page's strings: window flags, size
 * limits, a data folder name and a resize edge. The functions keep no state and open nothing
 * themselves, so main and the window layer can call them in any order.
 */
#include "Loader/loader_app.h"

#include <algorithm>

unsigned LoaderWindowFlags(const LoaderSettings& settings) {
  unsigned flags = RT_WINDOW_INVISIBLE | RT_WINDOW_CENTERED | RT_WINDOW_SIZEABLE;
  // A transparent page gets no frame even when it has no title bar of its own.
  if (settings.titlebar || settings.transparent) flags |= RT_WINDOW_BORDERLESS;
  else flags |= RT_WINDOW_MINMAX;
  return flags;
}

LoaderSizeLimits LoaderWindowLimits(const LoaderSettings& settings) {
  // Each limit is cut separately: -5 becomes 0 and 40000 becomes 32000.
  const auto cut = [](int value) { return std::clamp(value, 0, kLoaderLargestWindow); };
  return {cut(settings.min_width), cut(settings.min_height), cut(settings.max_width), cut(settings.max_height)};
}

std::string LoaderDataFolderName(std::string_view app_name) {
  std::string name;
  for (const char c : app_name) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters; the cast keeps accented letters intact.
    const auto byte = static_cast<unsigned char>(c);
    name += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) ? '_' : c;
  }
  // Main puts the name between slashes in a path, where "." or ".." would lead to another folder.
  if (name.empty() || name == "." || name == "..") name = "Quorlin app";
  return name;
}

std::optional<RtWindowEdge> ResizeZoneEdge(std::string_view zone) {
  static constexpr std::pair<std::string_view, RtWindowEdge> kZones[] = {{"top", RT_EDGE_TOP},
                                                                         {"bottom", RT_EDGE_BOTTOM},
                                                                         {"left", RT_EDGE_LEFT},
                                                                         {"right", RT_EDGE_RIGHT},
                                                                         {"topleft", RT_EDGE_TOP_LEFT},
                                                                         {"topright", RT_EDGE_TOP_RIGHT},
                                                                         {"bottomleft", RT_EDGE_BOTTOM_LEFT},
                                                                         {"bottomright", RT_EDGE_BOTTOM_RIGHT}};
  // The whole name must match, case included, so "top" never catches "topleft".
  for (const auto& [name, edge] : kZones)
    if (name == zone) return edge;
  return std::nullopt;
}
