#pragma once
// Reading a whole file that someone else may have put in place: only a regular file is read, and only
// up to a limit, so a directory, a FIFO or a device (/dev/zero) fails at once with a reason instead of
// blocking or filling the memory.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace cr {

enum class ReadResult {
  Read,        // `out` holds the whole file
  Unreadable,  // missing, no permission, or a read error
  NotRegular,  // a directory, FIFO, socket or device
  TooLarge,    // more than the limit (also when it grew past it while being read)
};

/// Reads `file` into `out` when it is a regular file of at most `maxBytes` bytes. Otherwise `out` is
/// left alone and `why` is a short clause to follow the file's name: "cannot be read (No such file or
/// directory)", "is not a regular file", "is larger than N bytes". Symbolic links are followed.
ReadResult readRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string& out,
                           std::string& why);

/// `text` without the UTF-8 byte-order mark (EF BB BF) that some editors put at the start of a file.
std::string_view withoutByteOrderMark(std::string_view text);

}  // namespace cr
