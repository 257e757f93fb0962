/*
 * Gives fuzz targets an empty scratch folder, splits one input into named files, writes those
 * files and checks invariants. The folders share one root per process, chosen on the first
 * freshFolder call and deleted at exit. File names are checked while splitting, and writeFiles
 * relies on that: it joins them to the folder as they are.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace cr::fuzz {

namespace {
fs::path& scratchRoot() {
  static fs::path root;
  return root;
}
void removeScratch() {
  // The error code form keeps a failed delete from throwing during exit.
  std::error_code ec;
  if (!scratchRoot().empty()) fs::remove_all(scratchRoot(), ec);
}
}  // namespace

fs::path freshFolder(std::string_view purpose) {
  std::error_code ec;
  if (scratchRoot().empty()) {
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    scratchRoot() = base / ("cityrun-fuzz-" + std::to_string(::getpid()));
    // Registered after scratchRoot's static was built, so at exit the handler runs before that
    // path is destroyed.
    std::atexit(removeScratch);  // libFuzzer ends a timed run through exit()
  }
  fs::path folder = scratchRoot() / std::string(purpose);
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  require(!ec, "cannot create the scratch folder");
  return folder;
}

namespace {
constexpr std::string_view kMarker = "--- ";

bool plainRelativePath(std::string_view name) {
  if (name.empty() || name.size() > 100 || name.front() == '/' || name.back() == '/') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.' || c == '/';
    if (!ok) return false;
  }
  // No empty, "." or ".." part: every file stays inside the scratch folder.
  size_t start = 0;
  // For "a/../b" the parts are "a", then "..", which is refused. The last part moves start past
  // the size, which ends the loop.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}
}  // namespace

Files splitFiles(std::string_view input) {
  Files files;
  std::string* current = &files.main;
  size_t pos = 0;
  while (pos < input.size()) {
    size_t end = input.find('\n', pos);
    size_t next = end == std::string_view::npos ? input.size() : end + 1;
    // The line is tested without its newline, but text is appended with it, so contents keep their
    // exact bytes. A marker ending in a carriage return fails the name check and stays text.
    std::string_view line = input.substr(pos, (end == std::string_view::npos ? input.size() : end) - pos);
    if (line.substr(0, kMarker.size()) == kMarker && plainRelativePath(line.substr(kMarker.size()))) {
      files.others.emplace_back(std::string(line.substr(kMarker.size())), std::string());
      // Taken again after each emplace_back, which may move the strings.
      current = &files.others.back().second;
    } else {
      current->append(input.substr(pos, next - pos));
    }
    pos = next;
  }
  return files;
}

// With a repeated name the later text replaces the earlier one.
void writeFiles(const fs::path& folder, const Files& files) {
  for (const auto& [name, text] : files.others) {
    fs::path file = folder / name;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec || fs::is_directory(file, ec)) continue;  // a name that clashes with a folder: left out
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
}

bool printableLine(std::string_view line) {
  for (size_t k = 0; k < line.size(); ++k) {
    const auto c = static_cast<unsigned char>(line[k]);
    if (c < 0x20 || c == 0x7f) return false;
    // UTF-8 writes U+0080 to U+009F as 0xc2 and a byte from 0x80 to 0x9f; 0xc2 0xa0, a no-break
    // space, passes.
    if (c == 0xc2 && k + 1 < line.size()) {
      const auto next = static_cast<unsigned char>(line[k + 1]);
      if (next >= 0x80 && next <= 0x9f) return false;
    }
  }
  return true;
}

void require(bool ok, std::string_view what) {
  if (ok) return;
  // The precision is needed because a string_view need not end in a null byte.
  std::fprintf(stderr, "fuzz invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace cr::fuzz
