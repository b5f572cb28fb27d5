// Names and paths that come from the page, a request, a dialog, the command line or the per-user
// store: what is accepted, and where those paths lead once symbolic links are followed. Every route
// and command that reads or writes below a folder goes through these.
#pragma once
#include <string>
#include <string_view>

// "\" becomes "/": a relative path from the page may use either separator.
std::string NormaliseSeparators(std::string text);

struct ProjectsPlace;

// The one rule for a single file or folder name (a project, a loader file): not empty, not "." or
// "..", and without "/", "\", NUL or any other control character. Such a name joined to a folder
// names a direct child of it and nothing else.
bool IsPlainName(std::string_view name);

// Folders of external code files sit beside the project folders in both layouts, named after their
// project with this suffix: "X.fnjs" is the code folder of "X", never a project of its own (the
// picker does not list it, and deleting "X" deletes it).
inline constexpr const char kCodeFolderSuffix[] = ".fnjs";
// True when a project named `name` in `projects_folder` (ending with '/') would have a folder the file
// system sees as a code folder: the name ends in kCodeFolderSuffix, in any letter case where that
// folder's file system ignores case. Every command that gives a project a name refuses such a name.
bool IsCodeFolderName(std::string_view name, const std::string& projects_folder);
// The script that tells the user, in the page's language, why `name` was refused by that rule.
std::string CodeFolderNameToastScript(const std::string& name);

// An absolute path given by the page: begins with "/", holds no NUL and no ".." segment (with "/"
// or "\" as the separator).
bool IsAcceptedAbsolutePath(std::string_view path);

// The one containment rule of everything that touches a project: `path` (a project's folder, its
// document or a file of it) lies inside the projects folder once every link is followed. A project
// folder that is a link to somewhere else is outside, whatever route or command is asked.
bool ProjectPathInside(const ProjectsPlace& place, const std::string& path);

// Creates `folder` and its missing parents, refusing when any step would lead out of `root`;
// true when `folder` is a folder inside `root` afterwards.
bool MakeFolderInside(const std::string& root, const std::string& folder);

// A folder (links followed).
bool IsFolder(const std::string& path);

// The file or folder that `rel` (a checked relative path) names in a project folder, or "" when
// there is none inside `root`. Project folders are made with lower-case sub-folders ("images/") while
// pages also ask for "Images/": when the exact path is not found, the first segment of `rel` is
// matched against the project folder's sub-folders without regard to ASCII case (in name order, the
// first that holds what is asked for wins). An empty `rel` names the project folder itself.
std::string FindProjectFile(const std::string& root, const std::string& project_folder, const std::string& rel);
std::string FindProjectFolder(const std::string& root, const std::string& project_folder, const std::string& rel);

// The one folder a project keeps its pictures in. Pages name it "images/" (the media pickers) and
// "Images/" (the editor's own pictures, which exports copy into the project): on a file system that
// tells letter cases apart, a path whose first segment is this name in any case means this folder.
inline constexpr const char kPictureFolder[] = "images";
bool IsPictureFolderName(std::string_view name);
// `rel` (a checked relative path) with a first segment that names the picture folder spelt as
// kPictureFolder ("Images/a.png" -> "images/a.png"); any other path as it is.
std::string InPictureFolder(const std::string& rel);
// A picture of the program's own picture folder ("Images/" beside it) asked for with the folder spelt
// another way ("images/placeholder.png"), or "" when `rel` names no such file.
std::string FindProgramPicture(const std::string& program_folder, const std::string& rel);
