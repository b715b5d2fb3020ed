// An exclusive advisory lock on a file (flock), taken within a time limit
// and given back when the holder goes. Only others who take the same lock
// wait for it; nothing else is kept from the file or from anything it
// guards.
#pragma once

namespace ternok {

class FileLock {
  public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens `path`, creating it when it is not there (never through a
    // symbolic link, never waiting on a FIFO), and takes its lock, waiting
    // up to timeout_ms while another holds it. 0 once held; otherwise the
    // error number: EWOULDBLOCK when the time ran out.
    int Take(const char* path, int timeout_ms);
    // Gives the lock back (and leaves errno alone).
    void Release();

  private:
    int fd_ = -1;
};

// Whether an error of Take says that the file system keeps no such locks
// (an NFS mount whose server has no lock service, for one).
bool LocksUnsupported(int error);

} // namespace ternok
