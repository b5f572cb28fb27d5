/*
 * Turns the page's compile request into a program path and an argument list, and helps to report
 * the result. ParseCompileRequest splits and decodes the text, SplitCompilerFlags breaks up its
 * flags, and CompilerArguments puts them between source and output. The functions keep no state;
 * StampOf alone asks the disk.
 */
#include "host/commands/compiler_runs.h"

#include <sys/stat.h>

namespace {

// A field of the request as the page wrote it: its own "|" as "%7C" and "%" as "%25".
std::string DecodeRequestField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // One pass, so decoded text is not decoded again: "%257C" becomes "%7C", not "|". Near the end
    // the piece is shorter than three characters and matches nothing, so a lone "%" stays.
    const std::string_view rest = field.substr(i, 3);
    if (rest == "%7C" || rest == "%7c") {
      out += '|';
      i += 2;
    } else if (rest == "%25") {
      out += '%';
      i += 2;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

CompileRequest ParseCompileRequest(std::string_view value) {
  CompileRequest request;
  const size_t first = value.find('|');
  request.compiler = DecodeRequestField(value.substr(0, first));
  if (first == std::string_view::npos) return request;
  const size_t second = value.find('|', first + 1);
  request.base = DecodeRequestField(
      value.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
  // Only the first two "|" separate fields; later ones stay in the flags.
  if (second != std::string_view::npos) request.flags = DecodeRequestField(value.substr(second + 1));
  return request;
}

std::vector<std::string> SplitCompilerFlags(std::string_view flags) {
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false;
  bool quoted = false;
  for (size_t i = 0; i < flags.size(); ++i) {
    const char c = flags[i];
    // Backslash escapes count only inside quotes and only before a quote or backslash; elsewhere a
    // backslash is ordinary text.
    if (quoted && c == '\\' && i + 1 < flags.size() && (flags[i + 1] == '"' || flags[i + 1] == '\\')) {
      current += flags[++i];
    } else if (c == '"') {
      // A quote does not end the argument, so /a"b c"d gives the single argument /ab cd. An
      // unclosed quote takes in the rest of the text.
      quoted = !quoted;
      in_argument = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (in_argument && !current.empty()) arguments.push_back(current);
      current.clear();
      in_argument = false;
    } else {
      current += c;
      in_argument = true;
    }
  }
  // "" alone (an empty quoted value) names nothing: it is left out rather than passed as an empty argument.
  if (in_argument && !current.empty()) arguments.push_back(current);
  return arguments;
}

std::string ResolveCompilerProgram(const std::string& compiler, const std::string& home) {
  std::string program = compiler;
  for (char& c : program)
    if (c == '\\') c = '/';
  // Tested after the separators were changed, so a leading "\" also counts as absolute.
  if (program.starts_with('/')) return program;
  std::string folder = home.empty() ? std::string(kDefaultCompilerHome) : home;
  if (!folder.ends_with('/')) folder += '/';
  return folder + program;
}

std::vector<std::string> CompilerArguments(const std::string& folder, const std::string& base, std::string_view flags) {
  std::vector<std::string> arguments{folder + base + ".pb"};
  for (std::string& flag : SplitCompilerFlags(flags)) arguments.push_back(std::move(flag));
  arguments.push_back(kCompilerOutputOption);
  arguments.push_back(folder + base);
  return arguments;
}

std::string PathRelativeToHome(const std::string& path, const std::string& home) {
  // The trailing '/' is required so that "/opt/purebasic2/x" is not taken as lying below
  // "/opt/purebasic". The home folder itself comes back whole, never as "".
  if (!home.empty() && home.ends_with('/') && path.size() > home.size() && path.starts_with(home))
    return path.substr(home.size());
  return path;
}

FileStamp StampOf(const std::string& path) {
  struct stat info {};
  // Any failure of stat, not just a missing file, reads as absent.
  if (::stat(path.c_str(), &info) != 0) return {};
  FileStamp stamp;
  stamp.exists = true;
  stamp.inode = static_cast<unsigned long long>(info.st_ino);
  stamp.size = static_cast<long long>(info.st_size);
  stamp.mtime_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  return stamp;
}

std::string OutputTail(const std::string& output, size_t max_bytes) {
  if (output.size() <= max_bytes) return output;
  size_t start = output.size() - max_bytes;
  const size_t line = output.find('\n', start);
  // With a limit of 10, the 13 bytes "abc\ndefghijkl" start at 3, find the line break there and
  // return "defghijkl". A break that is the last byte is passed over, as nothing would be left.
  if (line != std::string::npos && line + 1 < output.size()) return output.substr(line + 1);
  // One long line: start at the next whole character.
  while (start < output.size() && (static_cast<unsigned char>(output[start]) & 0xC0) == 0x80) ++start;
  return output.substr(start);
}
