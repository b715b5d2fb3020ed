// The scratch folder the check runs the tools in: made in the system's
// temporary folder, emptied before every run, removed at the end. The
// student's own folder is never written.
#pragma once

#include <string>

namespace ternok::check {

class Scratch {
  public:
    Scratch(); // ok() is false when the folder cannot be made
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool ok() const { return !root_.empty(); }
    // The folder a tool runs in, and the one its two streams are kept in.
    const std::string& run() const { return run_; }
    const std::string& streams() const { return streams_; }
    // Empties run(); false when it cannot be emptied.
    bool Clear() const;

  private:
    std::string root_, run_, streams_;
};

// Removes `path` and all below it, even folders a program made unwritable.
void RemoveTree(const std::string& path);

} // namespace ternok::check
