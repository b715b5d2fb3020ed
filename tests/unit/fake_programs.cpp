#include "fake_programs.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ternok::test {

ScratchDir::ScratchDir() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd");
    previous = cwd;
    char templ[] = "/tmp/ternok-test.XXXXXX";
    if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp");
    path = templ;
    if (chdir(path.c_str()) != 0) throw std::runtime_error("chdir");
}

ScratchDir::~ScratchDir() {
    if (chdir(previous.c_str()) != 0) return;
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) return;
}

void WriteFile(const std::string& name, const std::string& bytes, int mode) {
    std::ofstream(name, std::ios::binary) << bytes;
    chmod(name.c_str(), static_cast<mode_t>(mode));
}

void WriteScript(const std::string& name, const std::string& body) {
    WriteFile(name, "#!/bin/sh\n" + body, 0755);
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

namespace {

std::string ToolBody(const FakeTool& tool) {
    return "printf '" + tool.out + "'\nexit " + std::to_string(tool.status) + "\n";
}

} // namespace

void WriteFakeTools(FakeTool preproc, FakeTool scaner, FakeTool compiler,
                    const std::string& program) {
    WriteScript("preproc.exe", ToolBody(preproc));
    WriteScript("scaner.exe", ToolBody(scaner));
    WriteFile("program.body", "#!/bin/sh\n" + program);
    std::string make = "name=$(cat FileName.tmp)\ncp program.body \"$name\"\nchmod 755 \"$name\"\n";
    WriteScript("compiler.exe", (compiler.status == 0 ? make : "") + ToolBody(compiler));
}

} // namespace ternok::test
