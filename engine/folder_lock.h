#pragma once
// An advisory lock on a folder, so that only one running game uses a preferences folder at a time.

#include <filesystem>
#include <memory>
#include <string>

namespace cr {

/// Holds an exclusive flock(2) on the folder itself while it lives. The system drops the lock when the
/// process ends, however it ends, so a killed game never leaves the folder locked.
class FolderLock {
 public:
  /// Takes the lock without waiting. Null when it is not taken: `busy` tells whether another process
  /// holds it; otherwise `reason` says what failed (a missing folder, a file system without locks).
  static std::unique_ptr<FolderLock> tryAcquire(const std::filesystem::path& folder, bool& busy,
                                                std::string& reason);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace cr
