// Where a path leads once links are followed, and which files may be served: the checks every
// program that serves files below a folder of its own goes through.
#pragma once
#include <string>

namespace common {

// True when `path`, once every symbolic link of its existing part is followed, is `folder` (also
// followed) or lies below it. The part of `path` that does not exist yet (a file about to be written)
// is taken as it is.
bool StaysInside(const std::string& folder, const std::string& path);

// A regular file of at least one byte (links followed).
bool IsServableFile(const std::string& path);

}  // namespace common
