// A project as one zip file (".pqui"), and such a file taken back. Plain C++ over libarchive, with
// no window and no page: the editor commands (commands/commands_zip.cpp) ask the user and tell the
// page; everything that decides what is written where lives here.
//
// The zip of project N (entry names use "/"):
//   N.qui            the document, at the root
//   N/N.qui          the same document again, inside the project folder entry
//   N/<relative>     every other regular file of the project folder, sub-folders included
// A file named N.qui at any depth of the folder is not packed by the tree walk (the document is
// already there); links, empty folders and the host's own temporary files are never packed.
//
// Import never writes where a zip says: each entry name is checked segment by segment and only
// regular files below N/ (and the document) are written, into a fresh work folder inside the
// projects folder. The project is replaced by that folder only once everything was unpacked; until
// then the old project stays as it was, and a failed import leaves nothing behind.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/core/shared_state.h"

// The extension of a project archive.
inline constexpr const char* kProjectZipExtension = ".pqui";
// Folders the host makes inside the projects folder while it works (an import being unpacked, a
// replaced project being removed). They are never projects.
inline constexpr const char* kHostWorkFolderPrefix = ".quorlin-";
// The document an import puts beside the project folder, while it still travels inside the folder.
inline constexpr const char* kBesideDocumentName = ".quorlin-document.qui.qltmp";

// What an import accepts at most; a zip beyond these is refused and changes nothing. They are checked
// against what the zip's directory declares before anything is written, and again while writing
// (a directory can lie).
struct ZipLimits {
  uint64_t entry_bytes = kProjectDocumentLimit;  // one unpacked file
  uint64_t total_bytes = 4ull << 30;             // every unpacked file together
  uint64_t entries = 100000;                     // entries in the zip, skipped ones included
  uint64_t ratio = 1000;                         // unpacked to packed size of a file above 1 MiB (one
                                                 // byte over and over is no real file)
};

// Writes the zip of project `name` to `zip_path` (through a temporary file beside it, renamed into
// place once complete). `document` is the document file, `project_folder` (ending with '/') the
// project folder, which may be missing. "" on success, else why not.
std::string WriteProjectZip(const std::string& zip_path, const std::string& name, const std::string& document,
                            const std::string& project_folder);

// The document the export packs: the one where the layout in force puts it, else the other place
// (a project brought over from the other layout). "" when neither has a byte.
std::string ExportDocumentOf(const ProjectsPlace& place, const std::string& name);

// What a zip holds before anything is written.
struct ZipScan {
  std::string error;          // "" when the zip could be read
  std::string refusal;        // "" when the directory keeps within the limits, else which it passes
  std::string name;           // the project name it carries; "" when it carries none usable
  bool has_document = false;  // a regular file N.qui or N/N.qui is there
  uint64_t files = 0;         // regular file entries
};
// Reads the zip's directory first: a zip it declares beyond `limits` is refused at once (`refusal`),
// without a byte unpacked. Then finds the project name: the first document entry (a name ending in
// ".qui") at the root decides; without one, the first document entry inside a folder. A name that
// could not name a project (empty, "..", not UTF-8, with a separator or a control character) is no name.
ZipScan ScanProjectZip(const std::string& zip_path, const ZipLimits& limits = {});
// The first step of ScanProjectZip alone: `error` and `refusal` from the zip's directory. Quick, as it
// reads only the directory; the rest of the scan reads the whole zip.
ZipScan CheckProjectZipDirectory(const std::string& zip_path, const ZipLimits& limits = {});

// Why a document cannot be opened as a project, as the editor page's key of that message (the page
// refuses such a document with the same words when it opens one); "" when it can. The checks are the
// page's own: a JSON object (nested no deeper than a document can be), of a version this editor
// reads, whose elements are a list of objects with ids of their own (told apart by the text the
// page's String() makes of them, so 1 and "1" are the same id), and whose canvas settings and flow
// are objects.
// `id`, when given, gets the element id a refusal of ids names.
std::string ProjectDocumentProblem(const std::string& text, std::string* id = nullptr);
// The newest document version this editor reads, and how deep a document's JSON may nest.
inline constexpr int kProjectDocumentVersion = 2;
inline constexpr int kProjectDocumentDepth = 200;

// The outcome of an unpack.
struct ZipUnpack {
  std::string error;      // "" on success
  std::string error_key;  // the page's message key when the document is what was refused
  std::string error_id;   // the element id that message names, if any
  uint64_t files = 0;     // files written
  uint64_t skipped = 0;   // entries not written: unsafe names, links, devices, outside N/, other projects
};
// How an unpack running on a worker thread talks with the thread that started it.
struct ZipProgress {
  std::atomic<uint64_t> files{0};   // files written so far
  std::atomic<bool> cancel{false};  // set by the other thread: the unpack stops with an error
};
// Unpacks the files of project `name` from `zip_path` into `work_folder` (ending with '/', created
// here and empty): N/<rel> to <rel>, the document (N.qui, else N/N.qui) to N.qui. Only regular files
// are written. The files reach the disk with one sync at the end, and the document must pass
// ProjectDocumentProblem. On failure (a read error, a limit, no document or a refused one, a write
// that failed, a cancel) the caller removes the work folder.
ZipUnpack UnpackProjectZip(const std::string& zip_path, const std::string& name, const std::string& work_folder,
                           const ZipLimits& limits = {}, ZipProgress* progress = nullptr);

// Puts an unpacked work folder in the place of project `name`, in either layout: the folder with its
// document becomes <projects>/N/, and the document is also written as <projects>/N.qui. The old
// project folder is moved aside first (into a ".quorlin-replaced-*" folder, under its own name) and
// removed only after the new one is in place; when a step fails the old one is put back. A start
// after a crash finishes or undoes the rest (RecoverInterruptedImports). `between_renames`, when
// given, runs after the old folder was moved aside and before the new one takes its place.
// "" on success.
std::string InstallUnpackedProject(const ProjectsPlace& place, const std::string& name, const std::string& work_folder,
                                   const std::function<void()>& between_renames = {});

// What an import interrupted by a crash left in the projects folder, finished or undone: a replaced
// project whose place is empty goes back there; work folders, and replaced projects whose place was
// taken by the import, are removed; a document an import had yet to put beside its project is put
// there. Run at start, before anything uses the projects folder. Returns what it did, one line each.
std::vector<std::string> RecoverInterruptedImports(const std::string& projects_folder);

// A fresh, empty work folder inside the projects folder (ending with '/'); "" when none can be made.
std::string MakeWorkFolder(const std::string& projects_folder, const std::string& purpose);
