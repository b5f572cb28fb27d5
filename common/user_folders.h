// The user's folders, following the XDG base-folder conventions. Every result is an absolute path
// ending with '/': the programs run with their own folder as the current folder, so a relative result
// would silently put user files beside the program.
#pragma once
#include <string>

namespace common {

// Ensures a trailing '/'; an empty folder stays empty.
std::string WithTrailingSlash(std::string folder);
// $HOME, else the account's home folder, else the private temporary folder.
std::string HomeFolder();
// An XDG base folder: `variable` when it holds an absolute path, else `below_home` (ending with '/')
// below the home folder.
std::string XdgBaseFolder(const char* variable, const char* below_home);
// $XDG_DATA_HOME/quorlin/ (else $HOME/.local/share/quorlin/): the web views' data of the editor, and of
// every standalone application below apps/.
std::string DataDir();

}  // namespace common
