#pragma once
// Shared pieces of the fuzz targets: a private scratch folder per process, the multi-file input format
// of the scene targets, and a check that stops the run when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cr::fuzz {

/// A folder of this process's own under the temporary folder, emptied on each call.
std::filesystem::path freshFolder(std::string_view purpose);

/// One input split into files. The text before the first line "--- NAME.json" is the main file; each
/// such line starts another file, written under that name beside it, so one input can hold a scene and
/// the files it includes. NAME is a plain relative path of letters, digits, '_', '-', '.' and '/' (no
/// "..", no leading '/'); a marker line with any other name is kept as text of the file before it.
struct Files {
  std::string main;
  std::vector<std::pair<std::string, std::string>> others;  // relative path, contents
};
Files splitFiles(std::string_view input);

/// Writes `files.others` into `folder` (creating sub-folders); the main file is not written.
void writeFiles(const std::filesystem::path& folder, const Files& files);

/// Whether `line` holds no control character (C0, DEL, or U+0080 to U+009F in UTF-8): what the log keeps
/// must stay one line of text whatever a scene or a script put into it.
bool printableLine(std::string_view line);

/// Aborts with `what` on stderr when `ok` is false: libFuzzer records the input as a crash.
void require(bool ok, std::string_view what);

}  // namespace cr::fuzz
