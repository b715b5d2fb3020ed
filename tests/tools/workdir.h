// A scratch directory in which the tools run as the environment runs them.
#pragma once

#include <string>
#include <vector>

namespace tooltest {

struct RunResult {
    int status = -1; // exit status, or -1 when a signal ended the process
    int signal = 0;
    std::string out, err;
};

struct CompileResult {
    std::string failed; // the tool that failed, empty when all three succeeded
    RunResult result;   // that tool's, or the compiler's
};

// The exit statuses that the tools are documented to end with.
bool IsDocumentedStatus(int status);

class Workdir {
  public:
    Workdir();
    ~Workdir();
    Workdir(const Workdir&) = delete;
    Workdir& operator=(const Workdir&) = delete;

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

    // "ProgText.tmp" as the environment writes it: each row (UTF-8 in the test,
    // CP866 in the file) padded to 78 bytes, then LF and CR.
    void WriteProgram(const std::vector<std::string>& rows) const;

    // Runs `exe` with `args` in this directory; the umask is given to the child.
    RunResult Run(const std::string& exe, const std::vector<std::string>& args = {},
                  unsigned umask = 022) const;
    RunResult Tool(const std::string& name, const std::vector<std::string>& args = {"  "}) const;

    // The program written and run through preproc and scaner, ready for the
    // compiler; false when either of them failed.
    bool Scanned(const std::vector<std::string>& rows) const;

    // preproc, scaner, then compiler into "Zero.com", each only after the one
    // before succeeded.
    CompileResult Compile() const;
    CompileResult Compile(const std::vector<std::string>& rows) const;

  private:
    std::string dir_;
};

// CP866 bytes of UTF-8 text (the Cyrillic and ASCII that the tests use).
std::string ToCp866(const std::string& utf8);

} // namespace tooltest
