#include "workdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tooltest {

namespace fs = std::filesystem;

bool IsDocumentedStatus(int status) {
    static const int kStatuses[] = {0,   1,   2,   3,   145, 201, 202, 203, 240, 241, 242,
                                    243, 245, 246, 247, 249, 250, 251, 252, 253, 254, 255};
    for (int s : kStatuses)
        if (s == status) return true;
    return false;
}

std::string ToCp866(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        if (cp >= 0x410 && cp < 0x440)
            out += static_cast<char>(0x80 + (cp - 0x410));
        else if (cp >= 0x440 && cp < 0x450)
            out += static_cast<char>(0xE0 + (cp - 0x440));
        else
            out += '?';
    }
    return out;
}

Workdir::Workdir() {
    std::string pattern = (fs::temp_directory_path() / "tnktools.XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    dir_ = made;
}

Workdir::~Workdir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void Workdir::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
}

std::string Workdir::Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Workdir::Exists(const std::string& name) const { return fs::exists(Path(name)); }

void Workdir::WriteProgram(const std::vector<std::string>& rows) const {
    std::string file;
    for (const std::string& row : rows) {
        std::string bytes = ToCp866(row);
        if (bytes.size() > 78) ADD_FAILURE() << "a test row longer than 78 columns: " << row;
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
                       unsigned umask) const {
    std::string outPath = Path(".stdout"), errPath = Path(".stderr");
    pid_t pid = fork();
    if (pid == 0) {
        // A runaway program would end here rather than hang the test.
        rlimit cpu{10, 10};
        setrlimit(RLIMIT_CPU, &cpu);
        ::umask(umask);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(dir_.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    RunResult r;
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
    r.out = Read(".stdout");
    r.err = Read(".stderr");
    return r;
}

RunResult Workdir::Tool(const std::string& name, const std::vector<std::string>& args) const {
    return Run(std::string(TOOLS_DIR) + "/" + name, args);
}

CompileResult Workdir::Compile() const {
    for (const char* tool : {"preproc.exe", "scaner.exe"}) {
        RunResult r = Tool(tool);
        if (r.status != 0) return {tool, r};
    }
    Write("FileName.tmp", "Zero.com");
    RunResult r = Tool("compiler.exe", {"Zero.com", "  "});
    return {r.status == 0 ? "" : "compiler.exe", r};
}

CompileResult Workdir::Compile(const std::vector<std::string>& rows) const {
    WriteProgram(rows);
    return Compile();
}

} // namespace tooltest
