// A scratch directory in which the tools run as the environment runs them.
#pragma once

#include <string>
#include <vector>

namespace tooltest {

struct RunResult {
    int status = -1; // exit status, or -1 when a signal ended the process
    int signal = 0;
    long writes = -1; // write system calls it made, where the system counts them
    std::string out, err;
};

struct CompileResult {
    std::string failed; // the tool that failed, empty when all three succeeded
    RunResult result;   // that tool's, or the compiler's
};

// How a program is started besides its arguments.
struct RunOptions {
    unsigned umask = 022;
    long file_size_limit = -1; // RLIMIT_FSIZE in bytes; -1 leaves it as it is
    long stack_limit = -1;     // RLIMIT_STACK in bytes; -1 leaves it as it is
    std::string argv0;         // the program's argv[0]; its path when empty
    enum class Out {
        File,       // standard output into a file, read back as `out`
        Closed,     // descriptor 1 closed
        BrokenPipe, // a pipe whose reading end is already closed
    } out = Out::File;
    std::string out_file; // File: this path instead of the file read back as `out`
    bool ignore_sigpipe = false;
    bool err_to_out = false; // standard error into the same file as the output
};

// The exit statuses that the tools are documented to end with on any input
// the environment gives them.
bool IsDocumentedStatus(int status);

// The statuses of a tool run by hand: an argument it does not take, and a
// fault of the translator itself, which no test may ever see.
constexpr int UsageStatus = 2;
constexpr int TranslatorFault = 70;

// The built tools: TOOLS_DIR from the build, or the directory named by the
// environment variable TERNOK_TOOLS_DIR (to try the tests on other builds).
std::string ToolsDir();

class Workdir {
  public:
    Workdir();
    // A scratch directory on a tmpfs of its own of `bytes`, so that the disk
    // can be filled up; Mounted() is false where mounting is not allowed.
    explicit Workdir(size_t bytes);
    ~Workdir();
    Workdir(const Workdir&) = delete;
    Workdir& operator=(const Workdir&) = delete;

    bool Mounted() const { return mounted_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // The names in the directory, sorted, without the files Run keeps.
    std::vector<std::string> Names() const;
    // Writes a filler file until the disk has no room left.
    void FillUp() const;

    // "ProgText.tmp" as the environment writes it: each row (UTF-8 in the test,
    // CP866 in the file) padded to 78 bytes, then LF and CR.
    void WriteProgram(const std::vector<std::string>& rows) const;
    // The same with the rows' bytes as they are (a text saved in UTF-8).
    void WriteProgramBytes(const std::vector<std::string>& rows) const;

    // Runs `exe` with `args` in this directory. A program still running
    // after half a minute is killed (SIGALRM), so a hang fails the test.
    RunResult Run(const std::string& exe, const std::vector<std::string>& args = {},
                  const RunOptions& options = {}) const;
    RunResult Tool(const std::string& name, const std::vector<std::string>& args = {"  "},
                   const RunOptions& options = {}) const;

    // The program written and run through preproc and scaner, ready for the
    // compiler; false when either of them failed.
    bool Scanned(const std::vector<std::string>& rows) const;

    // preproc, scaner, then compiler into "Zero.com", each only after the one
    // before succeeded.
    CompileResult Compile() const;
    CompileResult Compile(const std::vector<std::string>& rows) const;

  private:
    std::string dir_;
    std::string out_dir_; // where Run keeps the output it reads back
    bool mounted_ = false;
};

// CP866 bytes of UTF-8 text (the Cyrillic and ASCII that the tests use).
std::string ToCp866(const std::string& utf8);

// The terminal columns UTF-8 text takes: one per code point.
int Columns(const std::string& utf8);

} // namespace tooltest
