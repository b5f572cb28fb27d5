/*
 * Turns radii, boxes and pictures into lists of rectangles, all appended to one RegionSpans.
 * CornerRegion goes straight from window size and radii to rows through AddRoundedBox.
 * TransparentRegion parses a JSON message, adds its boxes first and then its pictures, asking the
 * given image source for each picture's alpha. StretchScan or, when a slice text is present,
 * SliceScan then emits one rectangle for each opaque run in a row. LoaderRegionImages makes such a
 * source: address to path, path to bytes, bytes to alpha. No state is kept between calls.
 */
#include "Loader/window_region.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "common/file_paths.h"
#include "common/url.h"

namespace {

constexpr int kOpaqueAbove = 10;
// Checked before the pixel buffers are allocated, so a header that claims a huge size costs no
// memory.
constexpr int kLargestImageSide = 16384;
// A box larger than this is taken whole rather than scanned: no window is that large.
constexpr int64_t kLargestScannedArea = int64_t{64} << 20;
// Bounds the row loop in AddRoundedBox, whose sizes can come straight from a message.
constexpr int kLargestBoxSide = 1 << 16;

// Columns a rounded corner of radius r leaves out on row k (0 = the row at the box's edge): a pixel is
// kept when its centre lies inside the corner's circle.
int CornerInset(int r, int k) {
  // For r = 4 the rows 0 to 3 lose 2, 1, 0 and 0 columns: on row 0 dy is 3.5, dx is about 1.94,
  // and ceil(4 - 1.94 - 0.5) is 2. Both 0.5 terms move from a pixel's edge to its centre.
  if (r <= 0 || k >= r) return 0;
  const double dy = r - (k + 0.5);
  const double dx = std::sqrt(std::max(0.0, double(r) * r - dy * dy));
  return std::max(0, static_cast<int>(std::ceil(r - dx - 0.5)));
}

// Adds the row run, joining it to the rectangle above when that one has the same columns.
void AddRow(RegionSpans& out, int x, int y, int w) {
  if (w <= 0) return;
  if (!out.empty()) {
    RegionRect& last = out.back();
    // Only the latest rectangle is compared, so rows must arrive from top to bottom. A 10 x 10 box
    // with radius 4 ends as five rectangles: two single rows, one of height 6 over the full width,
    // and two single rows.
    if (last.x == x && last.w == w && last.y + last.h == y) {
      ++last.h;
      return;
    }
  }
  out.push_back({x, y, w, 1});
}

// Halves round away from zero: 5 at 144 dpi is 7.5 and gives 8.
int Scaled(int value, int dpi) { return static_cast<int>(std::lround(double(value) * dpi / 96.0)); }

// --- pictures ---

uint32_t U32(std::string_view b, size_t at) {
  // Low byte first. Each char passes through uint8_t, since a negative char would spread its sign
  // over the higher bytes. The caller must make sure that at + 3 lies inside the text.
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

std::optional<AlphaImage> DecodePng(std::string_view bytes) {
  png_image image;
  // libpng's simplified reading needs the struct zeroed and its version set before it begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // The image holds libpng memory from here on, so an early return has to free it.
  if (image.width == 0 || image.height == 0 || image.width > kLargestImageSide || image.height > kLargestImageSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Grey and alpha: the colour does not matter, and a picture without alpha reads opaque.
  image.format = PNG_FORMAT_GA;
  // Two bytes a pixel, grey then alpha, which is why the copy below takes the odd positions.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  AlphaImage out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.alpha.resize(size_t(out.width) * out.height);
  for (size_t i = 0; i < out.alpha.size(); ++i) out.alpha[i] = pixels[i * 2 + 1];
  return out;
}

std::optional<AlphaImage> DecodeBmp(std::string_view b) {
  // 54 is the 14-byte file header plus the 40-byte information header; the fixed positions read
  // below all lie within it.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const uint32_t offset = U32(b, 10);
  const uint32_t header = U32(b, 14);
  if (header < 40) return std::nullopt;
  const int32_t width = static_cast<int32_t>(U32(b, 18));
  const int32_t raw_height = static_cast<int32_t>(U32(b, 22));
  const int bpp = U16(b, 28);
  // INT32_MIN is refused because negating it below would overflow.
  if (width <= 0 || raw_height == 0 || raw_height == INT32_MIN) return std::nullopt;
  // A negative height marks rows stored from the top. Otherwise the bottom row comes first, and
  // the copy loop flips the order.
  const bool top_down = raw_height < 0;
  const int height = top_down ? -raw_height : raw_height;
  if (width > kLargestImageSide || height > kLargestImageSide) return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
  // Rows are padded to 4 bytes: a 24-bit row of 3 pixels has 72 bits, (72 + 31) / 32 is 3, and 3 *
  // 4 gives 12 bytes.
  const uint64_t stride = ((uint64_t(bpp) * width + 31) / 32) * 4;
  // The offset is compared first so that the subtraction cannot wrap below zero.
  if (offset > b.size() || stride * height > b.size() - offset) return std::nullopt;
  AlphaImage out{width, height, std::vector<uint8_t>(size_t(width) * height, 255)};
  if (bpp != 32) return out;  // no alpha channel: opaque throughout
  bool any_alpha = false;
  for (int row = 0; row < height; ++row) {
    const size_t src = offset + size_t(stride) * (top_down ? row : height - 1 - row);
    for (int x = 0; x < width; ++x) {
      const uint8_t a = uint8_t(b[src + size_t(x) * 4 + 3]);
      out.alpha[size_t(row) * width + x] = a;
      any_alpha |= a != 0;
    }
  }
  // Alpha bytes that are all 0 are unused (plain 32-bit pictures): the picture is opaque.
  if (!any_alpha) std::fill(out.alpha.begin(), out.alpha.end(), 255);
  return out;
}

// Area-weighted resampling of `n` values into `m` (each output averages the input span it covers).
void Resample(const float* in, int n, size_t in_step, float* out, int m, size_t out_step) {
  // With n = 3 and m = 2 the ratio is 1.5: the first output takes value 0 whole and half of value
  // 1, then divides by 1.5. When enlarging, an output that lies inside a single input repeats it.
  const double ratio = double(n) / m;
  for (int j = 0; j < m; ++j) {
    const double start = j * ratio, end = (j + 1) * ratio;
    double sum = 0;
    for (int i = static_cast<int>(start); i < n && i < end; ++i) {
      const double overlap = std::min<double>(end, i + 1) - std::max<double>(start, i);
      if (overlap > 0) sum += in[size_t(i) * in_step] * overlap;
    }
    out[size_t(j) * out_step] = static_cast<float>(sum / ratio);
  }
}

// --- the message ---

int Int(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  // The negated form makes NaN fail too, and the range keeps the cast to int defined.
  if (!(v > -1e9 && v < 1e9)) return 0;
  return static_cast<int>(v);  // toward zero
}

std::string Text(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double Number(const nlohmann::json& object, const char* key, double fallback) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// The number at the start of a text ("10px" is 10); 0 when there is none.
double LeadingNumber(std::string_view text) {
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  return end == s.c_str() || !std::isfinite(v) ? 0 : v;
}

// Four values of a CSS list of one to four numbers split at single blanks (top, right, bottom, left),
// a missing or 0 value taken from its partner.
std::array<double, 4> FourSides(std::string_view text) {
  // "10 20" is read as 10, 20, 0, 0 and leaves as 10, 20, 10, 20.
  std::array<double, 4> v{};
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    if (start > text.size()) break;
    const size_t blank = text.find(' ', start);
    v[i] = LeadingNumber(text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  // Right is settled before left, because left copies from it.
  if (v[1] == 0) v[1] = v[0];
  if (v[2] == 0) v[2] = v[0];
  if (v[3] == 0) v[3] = v[1];
  return v;
}

std::string WithoutFill(std::string text) {
  for (;;) {
    // The search runs on a lower-case copy of the same length, so the position found also fits the
    // original text.
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t at = lower.find("fill");
    if (at == std::string::npos) break;
    text.erase(at, 4);
  }
  // A blank left at the front would count as an empty first value in FourSides, so "fill 30" has
  // to come out as "30".
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The picture scaled smoothly (each destination pixel averages the source area it covers) to w x h,
// one destination row at a time, so no scaled copy of the picture is ever held.
void StretchScan(RegionSpans& out, const AlphaImage& image, int x, int y, int w, int h) {
  // Rows are blended into column_mix first, then Resample shrinks or widens that one line to w
  // values.
  const int sw = image.width, sh = image.height;
  std::vector<float> source(size_t(sw) * sh);
  std::copy(image.alpha.begin(), image.alpha.end(), source.begin());
  std::vector<float> column_mix(sw), row(w);
  const double ratio = double(sh) / h;
  for (int iy = 0; iy < h; ++iy) {
    // The source rows this destination row covers, weighted by how much of each it covers.
    const double start = iy * ratio, end = (iy + 1) * ratio;
    // The weights are summed into this line, so what the previous row left must go.
    std::fill(column_mix.begin(), column_mix.end(), 0.0f);
    for (int sy = static_cast<int>(start); sy < sh && sy < end; ++sy) {
      const float weight = static_cast<float>((std::min<double>(end, sy + 1) - std::max<double>(start, sy)) / ratio);
      if (weight <= 0) continue;
      const float* src = source.data() + size_t(sy) * sw;
      for (int sx = 0; sx < sw; ++sx) column_mix[sx] += src[sx] * weight;
    }
    Resample(column_mix.data(), sw, 1, row.data(), w, 1);
    for (int ix = 0; ix < w;) {
      // Averages are fractional: 10.5 is the lowest one that rounds to 11, the first whole alpha
      // counted as opaque.
      if (!(row[ix] >= kOpaqueAbove + 0.5f)) {
        ++ix;
        continue;
      }
      const int a = ix;
      while (ix < w && row[ix] >= kOpaqueAbove + 0.5f) ++ix;
      // Runs stay one row high here; equal runs on following rows are not joined as AddRow would
      // do.
      out.push_back({x + a, y + iy, ix - a, 1});
    }
  }
}

// The picture position that destination position `i` reads along one axis of a nine-slice: the two
// borders scale on their own, the middle stretches over what is left.
int64_t SliceSource(int64_t i, int64_t dest, int64_t src, int64_t dLo, int64_t dHi, int64_t sLo, int64_t sHi) {
  // With dest 100, src 30, drawn borders of 20 and picture borders of 10: i = 5 reads 5 * 10 / 20
  // = 2, i = 90 reads 20 + 10 * 10 / 20 = 25, and i = 50 reads 10 + 30 * 10 / 60 = 15.
  if (i < dLo) return i * sLo / dLo;
  // For i from 0 to dest - 1, reaching either border branch means that border is wider than 0, so
  // neither division is by zero.
  if (i >= dest - dHi) return src - sHi + (i - (dest - dHi)) * sHi / dHi;
  const int64_t sMid = src - sLo - sHi, dMid = dest - dLo - dHi;
  return sMid > 0 && dMid > 0 ? sLo + (i - dLo) * sMid / dMid : sLo;
}

void SliceScan(RegionSpans& out, const AlphaImage& image, int x, int y, int w, int h, const std::string& slice,
               const std::string& bw, double dpr) {
  const int64_t iw = image.width, ih = image.height;
  const std::array<double, 4> s = SliceInsets(slice, image.width, image.height);
  const std::array<double, 4> d = SliceWidths(bw, s, w, h, dpr);
  // Clamped first, since casting a double outside the range of int64_t is undefined.
  const auto trunc = [](double v) { return static_cast<int64_t>(std::clamp(v, -1e9, 1e9)); };
  const int64_t sTop = trunc(s[0]), sRight = trunc(s[1]), sBottom = trunc(s[2]), sLeft = trunc(s[3]);
  const int64_t dTop = trunc(d[0]), dRight = trunc(d[1]), dBottom = trunc(d[2]), dLeft = trunc(d[3]);

  // The source column of each destination column; -1 outside the picture (insets larger than it read
  // nothing and count as see-through).
  std::vector<int64_t> column(w);
  // The column mapping is the same for each row, so it is worked out once.
  for (int64_t ix = 0; ix < w; ++ix) {
    const int64_t sx = SliceSource(ix, w, iw, dLeft, dRight, sLeft, sRight);
    column[ix] = sx >= 0 && sx < iw ? sx : -1;
  }
  std::vector<uint8_t> opaque(w);
  for (int64_t iy = 0; iy < h; ++iy) {
    const int64_t sy = SliceSource(iy, h, ih, dTop, dBottom, sTop, sBottom);
    if (sy < 0 || sy >= ih) continue;
    const uint8_t* row = image.alpha.data() + size_t(sy) * size_t(iw);
    for (int ix = 0; ix < w; ++ix) opaque[ix] = column[ix] >= 0 && row[column[ix]] > kOpaqueAbove;
    for (int ix = 0; ix < w;) {
      if (!opaque[ix]) {
        ++ix;
        continue;
      }
      const int a = ix;
      while (ix < w && opaque[ix]) ++ix;
      out.push_back({x + a, y + int(iy), ix - a, 1});
    }
  }
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  if (!common::IsServableFile(path)) return std::nullopt;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // The size is tested before any byte is read, and the error-code form of file_size reports
  // failure without throwing.
  if (error || size > (uint64_t{64} << 20)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  return bytes;
}

}  // namespace

std::array<double, 4> SliceInsets(const std::string& slice, int image_width, int image_height) {
  // Missing sides are filled in before percentages apply, so "25%" on a 200 x 100 picture gives 25
  // for top and bottom but 50 for right and left.
  std::array<double, 4> s = FourSides(WithoutFill(slice));
  if (slice.find('%') != std::string::npos) {
    s[0] *= image_height / 100.0, s[2] *= image_height / 100.0;
    s[1] *= image_width / 100.0, s[3] *= image_width / 100.0;
  }
  return s;
}

std::array<double, 4> SliceWidths(const std::string& bw, const std::array<double, 4>& insets, int w, int h,
                                  double dpr) {
  std::array<double, 4> d;
  if (bw.empty() || bw == "auto") {
    for (int i = 0; i < 4; ++i) d[i] = insets[i] * dpr;
    return d;
  }
  d = FourSides(bw);
  if (bw.find('%') != std::string::npos) {
    // Percentages are not multiplied by dpr, because w and h are device pixels already. "10px" at
    // dpr 1.5 takes the other branch and gives 15.
    d[0] *= h / 100.0, d[2] *= h / 100.0, d[1] *= w / 100.0, d[3] *= w / 100.0;
  } else {
    for (double& v : d) v *= dpr;
  }
  return d;
}

void AddRoundedBox(RegionSpans& out, int x, int y, int w, int h, int tl, int tr, int br, int bl) {
  if (w <= 0 || h <= 0) return;
  w = std::min(w, kLargestBoxSide), h = std::min(h, kLargestBoxSide);
  // With radii held to half the shorter side, a top and a bottom corner never cut the same row,
  // and left and right insets cannot cross.
  const int cap = std::min(w, h) / 2;
  const auto fit = [cap](int r) { return std::clamp(r, 0, cap); };
  tl = fit(tl), tr = fit(tr), br = fit(br), bl = fit(bl);
  // A square box stays a single rectangle instead of going through the row loop.
  if (!tl && !tr && !br && !bl) {
    out.push_back({x, y, w, h});
    return;
  }
  for (int iy = 0; iy < h; ++iy) {
    const int from_bottom = h - 1 - iy;
    // Bottom corners count their rows upwards from the last one. At most one of the two insets is
    // above 0, so the larger is the one that applies.
    const int left = std::max(CornerInset(tl, iy), CornerInset(bl, from_bottom));
    const int right = std::max(CornerInset(tr, iy), CornerInset(br, from_bottom));
    AddRow(out, x + left, y + iy, w - left - right);
  }
}

RegionSpans CornerRegion(int width, int height, int tl, int tr, int br, int bl, int dpi) {
  int r[4] = {tl, tr, br, bl};
  // 8, 0, 0, 0 becomes 8 on all corners, while 8, 8, 0, 0 stays as given.
  const int positive = int(std::count_if(std::begin(r), std::end(r), [](int v) { return v > 0; }));
  if (positive == 1) std::fill(std::begin(r), std::end(r), *std::max_element(std::begin(r), std::end(r)));
  const int w = Scaled(width, dpi), h = Scaled(height, dpi);
  // A zero or negative size would give a negative cap; held at 0, it leads to an empty region, as
  // AddRoundedBox then adds nothing.
  const int cap = std::max(0, std::min(w, h) / 2);
  for (int& v : r) v = std::min(std::max(0, Scaled(v, dpi)), cap);
  RegionSpans spans;
  AddRoundedBox(spans, 0, 0, w, h, r[0], r[1], r[2], r[3]);
  return spans;
}

std::optional<AlphaImage> DecodeAlphaImage(std::string_view bytes) {
  // The type is told by the leading bytes, so the ending of the file name plays no part.
  if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return DecodePng(bytes);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes);
  return std::nullopt;
}

std::optional<RegionSpans> TransparentRegion(std::string_view message, const RegionImageSource& images) {
  // With exceptions off, bad JSON yields a discarded value, which fails is_object. An object with
  // neither list gives an empty region, not nullopt.
  const nlohmann::json root = nlohmann::json::parse(message, nullptr, false);
  if (!root.is_object()) return std::nullopt;
  RegionSpans spans;
  const auto rects = root.find("rects");
  if (rects != root.end() && rects->is_array()) {
    for (const auto& r : *rects) {
      if (!r.is_object()) continue;
      // A radius above 0 here overrides the four separate ones.
      const int radius = Int(r, "r");
      if (radius > 0)
        AddRoundedBox(spans, Int(r, "x"), Int(r, "y"), Int(r, "w"), Int(r, "h"), radius, radius, radius, radius);
      else
        AddRoundedBox(spans, Int(r, "x"), Int(r, "y"), Int(r, "w"), Int(r, "h"), Int(r, "rtl"), Int(r, "rtr"),
                      Int(r, "rbr"), Int(r, "rbl"));
    }
  }
  const auto list = root.find("images");
  if (list != root.end() && list->is_array()) {
    for (const auto& item : *list) {
      if (!item.is_object()) continue;
      const int x = Int(item, "x"), y = Int(item, "y"), w = Int(item, "w"), h = Int(item, "h");
      if (w <= 0 || h <= 0) continue;
      // The product is taken in 64 bits. A box of 10000 x 10000 is 100,000,000, above the limit of
      // 67,108,864, so the source is not even asked and the box is added whole, as it is when no
      // source is given.
      const std::optional<AlphaImage> image =
          images && int64_t(w) * h <= kLargestScannedArea ? images(Text(item, "src")) : std::nullopt;
      if (!image) {
        AddRoundedBox(spans, x, y, w, h, 0, 0, 0, 0);
        continue;
      }
      const std::string slice = Text(item, "slice");
      if (slice.empty()) StretchScan(spans, *image, x, y, w, h);
      else SliceScan(spans, *image, x, y, w, h, slice, Text(item, "bw"), Number(item, "dpr", 1));
    }
  }
  return spans;
}

std::string RegionImagePath(std::string_view src) {
  std::string_view path = src;
  if (src.size() > 8) {
    const size_t slash = src.find('/', 8);
    if (slash != std::string_view::npos) path = src.substr(slash + 1);
  }
  // Cut before decoding, so that an escaped %3F or %23 stays part of the file name.
  path = path.substr(0, path.find_first_of("?#"));
  std::string decoded = common::UrlDecodePath(path);
  // Tested after decoding, so an escaped colon counts like a plain one. An address with a scheme
  // but no path keeps its colon and also ends here.
  if (decoded.find(':') != std::string::npos || !common::IsSafeRelativePath(decoded)) return {};
  return decoded;
}

RegionImageSource LoaderRegionImages(const LoaderResourceTable* resources, std::string program_dir) {
  // The returned function keeps the bare resources pointer, so the table must outlive it;
  // program_dir is moved in and owned.
  return [resources, program_dir = std::move(program_dir)](const std::string& src) -> std::optional<AlphaImage> {
    const std::string path = RegionImagePath(src);
    if (path.empty()) return std::nullopt;
    if (resources) {
      // A resource that is found but cannot be decoded gives nullopt; the file of the same path is
      // not tried.
      if (const std::string_view* bytes = resources->find(path)) return DecodeAlphaImage(*bytes);
    }
    // Joined without a separator, so program_dir has to end with one.
    const std::string file = program_dir + path;
    if (!common::StaysInside(program_dir, file)) return std::nullopt;
    const std::optional<std::string> bytes = ReadSmallFile(file);
    return bytes ? DecodeAlphaImage(*bytes) : std::nullopt;
  };
}
