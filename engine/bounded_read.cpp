// Whole-file reads with a type check and a size limit (engine/bounded_read.h).

#include "engine/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/file_descriptor.h"

namespace cr {

namespace {

// Reads a whole file through one descriptor, so the type check, the size check and the bytes all
// concern the same open file even if its path is replaced meanwhile. The limit is applied first to
// the reported size and then to the bytes gathered. Text collects in a local string and reaches
// the caller only on success, while a failure sets the reason through the helpers here.
std::string tooLarge(uint64_t maxBytes) { return "is larger than " + std::to_string(maxBytes) + " bytes"; }

std::string unreadable(int err) { return std::string("cannot be read (") + std::strerror(err) + ")"; }

}  // namespace

ReadResult readRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string& out,
                           std::string& why) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; the type check below then refuses it.
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    why = unreadable(errno);
    return ReadResult::Unreadable;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    why = unreadable(errno);
    return ReadResult::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "is not a regular file";
    return ReadResult::NotRegular;
  }
  // Checked before the reserve below, so an oversized file costs no allocation.
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    why = tooLarge(maxBytes);
    return ReadResult::TooLarge;
  }
  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = unreadable(errno);
      return ReadResult::Unreadable;
    }
    if (n == 0) break;
    // Tested before appending: with a limit of 100, 90 bytes held and 20 more read make 110, which
    // is refused.
    if (text.size() + static_cast<uint64_t>(n) > maxBytes) {  // it grew while being read
      why = tooLarge(maxBytes);
      return ReadResult::TooLarge;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  out = std::move(text);
  return ReadResult::Read;
}

std::string_view withoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  // A text shorter than the mark yields a shorter piece, compares unequal and is returned whole.
  if (text.substr(0, kMark.size()) == kMark) text.remove_prefix(kMark.size());
  return text;
}

}  // namespace cr
