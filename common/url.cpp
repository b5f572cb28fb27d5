// Request argument decoding and the shared path check.
#include "common/url.h"

namespace common {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the two characters after a "%" as far as they are hexadecimal digits.
unsigned char EscapeValue(char first, char second) {
  // The second character counts only when the first is a digit: "41" gives 4 * 16 + 1 = 65, "4G"
  // gives 4 and "G1" gives 0.
  const int high = HexValue(first);
  if (high < 0) return 0;
  const int low = HexValue(second);
  if (low < 0) return static_cast<unsigned char>(high);
  return static_cast<unsigned char>(high * 16 + low);
}

}  // namespace

// Keeps well-formed UTF-8 and replaces each maximal ill-formed subpart with U+FFFD.
std::string RepairUtf8(std::string_view bytes) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += bytes[i++];
      continue;
    }
    // Stays 0 for bytes that cannot begin a sequence: stray continuation bytes 80 to BF, C0 and C1
    // (always overlong), and F5 upwards.
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) need = 1;
    else if (lead == 0xE0) need = 2, lo = 0xA0;
    else if (lead == 0xED) need = 2, hi = 0x9F;  // no UTF-16 surrogates
    else if (lead >= 0xE1 && lead <= 0xEF) need = 2;
    else if (lead == 0xF0) need = 3, lo = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) need = 3;
    else if (lead == 0xF4) need = 3, hi = 0x8F;  // nothing above U+10FFFF
    if (need == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= n) {
        ok = false;
        break;
      }
      const auto c = static_cast<unsigned char>(bytes[j]);
      // Only the second byte has a narrowed range, which is enough to rule out overlong forms,
      // surrogates and values that are too large: E0 80 fails because 80 is below A0.
      if (c < (k == 0 ? lo : 0x80) || c > (k == 0 ? hi : 0xBF)) {
        ok = false;
        break;
      }
    }
    if (ok) out.append(bytes.substr(i, j - i));
    else out += kReplacement;
    // After a failure j rests on the byte that did not fit, so that byte is read again as a
    // possible lead: E2 followed by "A" gives U+FFFD and then "A". j is at least i + 1, so the
    // loop always advances.
    i = j;
  }
  return out;
}

// The repaired text is always valid and valid text passes through unchanged, so equality is an
// exact test. A U+FFFD already in the text is kept and still counts as valid.
bool IsUtf8(std::string_view text) { return RepairUtf8(text) == text; }

namespace {

bool HasParentSegment(std::string_view path) {
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string_view segment = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    // Whole segments are compared, so "a/../b" and "a/.." match but "a..b" and "..." do not. The
    // test precedes the end check so that the last segment is covered too.
    if (segment == "..") return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

std::string Decode(std::string_view text, bool plus_is_blank) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plus_is_blank) {
      bytes += ' ';
    } else if (c != '%') {
      bytes += c;
    } else if (i + 2 < text.size()) {
      bytes += static_cast<char>(EscapeValue(text[i + 1], text[i + 2]));
      // With the loop's own step this passes the whole escape. Decoded bytes are not scanned
      // again: "%2541" becomes "%41", not "A".
      i += 2;
    }
    // A "%" with fewer than two characters after it is dropped; those characters stand for themselves.
  }
  // Repair has to wait until all bytes are decoded, because one character may span several
  // escapes: "%C3%BC" is a single letter.
  return RepairUtf8(bytes);
}

}  // namespace

std::string UrlDecode(std::string_view text) { return Decode(text, true); }

std::string UrlDecodePath(std::string_view text) { return Decode(text, false); }

PathCheck CheckRelativePath(std::string_view path) {
  // Comes first because front() below needs a non-empty text. The order also decides which reason
  // is reported: "/.." is Absolute, not ParentStep.
  if (path.empty()) return PathCheck::Empty;
  if (path.find('\0') != std::string_view::npos) return PathCheck::Nul;
  if (path.find('\\') != std::string_view::npos) return PathCheck::Backslash;
  if (path.front() == '/') return PathCheck::Absolute;
  if (HasParentSegment(path)) return PathCheck::ParentStep;
  return PathCheck::Ok;
}

std::string FileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri;
}

}  // namespace common
