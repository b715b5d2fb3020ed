/*
 * Gives the tool tests a temporary directory to run programs in and a second one for what those
 * programs print, and removes both at the end. A test's rows are converted to CP866, padded and
 * stored as the program text; the tools then run one after another, each only if the one before
 * exited with 0. Every program starts through Run, which forks, sets limits and descriptors in the
 * child, and gathers status, signal, write count and output once it has ended.
 */
#include "workdir.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tooltest {

namespace fs = std::filesystem;

// TranslatorFault (70) is not in the list, nor are the 126 and 127 with which Run's child reports
// that the program never started.
bool IsDocumentedStatus(int status) {
    static const int Statuses[] = {0,   1,   2,   3,   145, 201, 202, 203, 240, 241, 242, 243,
                                   244, 245, 246, 247, 249, 250, 251, 252, 253, 254, 255};
    for (int s : Statuses)
        if (s == status) return true;
    return false;
}

std::string ToolsDir() {
    const char* dir = std::getenv("TERNOK_TOOLS_DIR");
    // A variable that is set but empty counts as unset.
    return dir && *dir ? dir : TOOLS_DIR;
}

std::string ToCp866(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // Takes c for the first byte of a two-byte character: five bits from it, six from the
        // next. Ж is D0 96, which gives 0x10 << 6 | 0x16 = 0x416, and below 0x80 + 6 = 0x86.
        unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        // CP866 keeps the Cyrillic letters in two runs with the box-drawing characters between
        // them: А to п from 0x80, р to я from 0xE0.
        if (cp >= 0x410 && cp < 0x440)
            out += static_cast<char>(0x80 + (cp - 0x410));
        else if (cp >= 0x440 && cp < 0x450)
            out += static_cast<char>(0xE0 + (cp - 0x440));
        else
            out += '?';
    }
    return out;
}

int Columns(const std::string& utf8) {
    int n = 0;
    // Continuation bytes have the form 10xxxxxx; counting the others counts code points, so the
    // two bytes of Ж add 1.
    for (char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

namespace {

std::string MakeTempDir(const char* prefix) {
    // mkdtemp writes the final name over the X's, so it needs a buffer of its own that can be
    // changed.
    std::string pattern = (fs::temp_directory_path() / prefix).string() + ".XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    return made;
}

// A file that cannot be opened reads as an empty string; Run relies on this when no output file
// was made or /proc has no counters.
std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// In the child: descriptor 1 as the options ask; false when it cannot be set.
bool SetUpOutput(const RunOptions& options, const std::string& out_path) {
    switch (options.out) {
    case RunOptions::Out::Closed: close(1); return true;
    // A write to this pipe raises SIGPIPE, or fails with EPIPE when ignore_sigpipe is set.
    case RunOptions::Out::BrokenPipe: {
        int fds[2];
        if (pipe(fds) != 0) return false;
        close(fds[0]); // no reader, before anything is written
        return dup2(fds[1], 1) == 1 && close(fds[1]) == 0;
    }
    case RunOptions::Out::File: break;
    }
    // With out_file set, nothing is written to out_path, so the result's `out` stays empty.
    std::string path = options.out_file.empty() ? out_path : options.out_file;
    int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return out >= 0 && dup2(out, 1) == 1;
}

} // namespace

// Output is kept apart so that Names does not list it and a full disk in dir_ does not cut it
// short.
Workdir::Workdir() : dir_(MakeTempDir("tnktools")), out_dir_(MakeTempDir("tnkout")) {}

Workdir::Workdir(size_t bytes) : Workdir() {
    std::string size = "size=" + std::to_string(bytes);
    // The tmpfs covers dir_. If mounting fails, dir_ stays an ordinary directory on the host's
    // disk, so check Mounted() before calling FillUp.
    mounted_ = mount("tnktools", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0;
}

Workdir::~Workdir() {
    // Unmounting comes first, since a mount point cannot be removed; MNT_DETACH works even while
    // something still uses it. The error_code overloads below keep a failed removal from throwing
    // out of the destructor.
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove_all(out_dir_, ec);
}

void Workdir::Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is closed at the end of the statement, so a tool started next finds the
    // bytes in the file.
    std::ofstream(Path(name), std::ios::binary) << bytes;
}

std::string Workdir::Read(const std::string& name) const { return ReadPath(Path(name)); }

bool Workdir::Exists(const std::string& name) const {
    // symlink_status does not follow links, so a dangling link counts as existing.
    return fs::exists(fs::symlink_status(Path(name)));
}

std::vector<std::string> Workdir::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Workdir::FillUp() const {
    int fd = open(Path("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    // When a whole block no longer fits, single bytes take up what is left.
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
}

void Workdir::WriteProgram(const std::vector<std::string>& rows) const {
    std::vector<std::string> cp866;
    // Converted before the length check, which counts bytes: 78 Cyrillic letters are 156 bytes in
    // UTF-8 but 78 in CP866.
    for (const std::string& row : rows) cp866.push_back(ToCp866(row));
    WriteProgramBytes(cp866);
}

void Workdir::WriteProgramBytes(const std::vector<std::string>& rows) const {
    std::string file;
    for (std::string bytes : rows) {
        // The failure is recorded and the test goes on with the row cut to 78. Each row thus takes
        // 80 bytes with its LF and CR, and the third begins at offset 160.
        if (bytes.size() > 78) ADD_FAILURE() << "a test row longer than 78 bytes: " << bytes;
        bytes.resize(78, ' ');
        file += bytes + "\n\r";
    }
    Write("ProgText.tmp", file);
}

bool Workdir::Scanned(const std::vector<std::string>& rows) const {
    WriteProgram(rows);
    return Tool("preproc.exe").status == 0 && Tool("scaner.exe").status == 0;
}

RunResult Workdir::Run(const std::string& exe, const std::vector<std::string>& args,
                       const RunOptions& options) const {
    std::string out_path = out_dir_ + "/stdout", err_path = out_dir_ + "/stderr";
    // Without this, a run that writes no out_path would return the output of the run before.
    std::remove(out_path.c_str());
    pid_t pid = fork();
    if (pid == 0) {
        // A runaway program ends here rather than hang the test.
        rlimit cpu{10, 10};
        setrlimit(RLIMIT_CPU, &cpu);
        // Both limits survive execv: the CPU limit ends a busy loop, the alarm a program that
        // waits without using CPU time.
        alarm(30);
        if (options.file_size_limit >= 0) {
            rlim_t limit = static_cast<rlim_t>(options.file_size_limit);
            rlimit fsize{limit, limit};
            setrlimit(RLIMIT_FSIZE, &fsize);
        }
        if (options.stack_limit >= 0) {
            rlim_t limit = static_cast<rlim_t>(options.stack_limit);
            rlimit stack{limit, limit};
            setrlimit(RLIMIT_STACK, &stack);
        }
        if (options.ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
        ::umask(options.umask);
        int in = open("/dev/null", O_RDONLY);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit leaves alone the stdio buffers and exit handlers the child inherited from the test
        // process.
        if (in < 0 || err < 0 || chdir(dir_.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(err, 2);
        if (!SetUpOutput(options, out_path)) _exit(126);
        // Must follow SetUpOutput, so that descriptor 2 shares the new descriptor 1 and its file
        // offset, and the two streams do not overwrite each other.
        if (options.err_to_out) dup2(1, 2);
        std::string argv0 = options.argv0.empty() ? exe : options.argv0;
        std::vector<char*> argv{argv0.data()};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    RunResult r;
    // Still a zombie, the child's counters can be read.
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    std::istringstream io(ReadPath("/proc/" + std::to_string(pid) + "/io"));
    // The file holds pairs such as "syscw: 12", read here word by word; without that key writes
    // stays -1.
    for (std::string key; io >> key;)
        if (key == "syscw:") io >> r.writes;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Only one of the two applies, and the other field keeps its default: a program ended by the
    // alarm has status -1 and signal SIGALRM.
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
    r.out = ReadPath(out_path);
    r.err = options.err_to_out ? "" : ReadPath(err_path);
    return r;
}

RunResult Workdir::Tool(const std::string& name, const std::vector<std::string>& args,
                        const RunOptions& options) const {
    return Run(ToolsDir() + "/" + name, args, options);
}

CompileResult Workdir::Compile() const {
    for (const char* tool : {"preproc.exe", "scaner.exe"}) {
        RunResult r = Tool(tool);
        if (r.status != 0) return {tool, r};
    }
    Write("FileName.tmp", "Zero.com");
    // As the environment starts it: the executable's name in argv[0].
    RunOptions as_compile;
    as_compile.argv0 = "Zero.com";
    RunResult r = Tool("compiler.exe", {"  "}, as_compile);
    // On success the result is the compiler's own, so a test can read the warnings it printed.
    return {r.status == 0 ? "" : "compiler.exe", r};
}

CompileResult Workdir::Compile(const std::vector<std::string>& rows) const {
    WriteProgram(rows);
    // Compile() takes ProgText.tmp as it stands, so a test may also write it with
    // WriteProgramBytes and call that directly.
    return Compile();
}

} // namespace tooltest
