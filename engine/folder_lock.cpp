#include "engine/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace cr {

std::unique_ptr<FolderLock> FolderLock::tryAcquire(const std::filesystem::path& folder, bool& busy,
                                                   std::string& reason) {
  busy = false;
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::error_code(errno, std::generic_category()).message();
    return nullptr;
  }
  // flock belongs to this open file description: a second open, in this process or another, is refused.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    busy = errno == EWOULDBLOCK;
    reason = std::error_code(errno, std::generic_category()).message();
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace cr
