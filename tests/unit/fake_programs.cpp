#include "fake_programs.h"

#include <sys/stat.h>

namespace ternok::test {

void WriteFile(const std::string& name, const std::string& bytes, int mode) {
    MakeFile(name, bytes);
    chmod(name.c_str(), static_cast<mode_t>(mode));
}

void WriteScript(const std::string& name, const std::string& body) {
    WriteFile(name, "#!/bin/sh\n" + body, 0755);
}

namespace {

std::string ToolBody(const FakeTool& tool) {
    // `out` sits inside single quotes as the printf format, so a quote in it would end the string
    // and a percent sign must be doubled.
    return tool.before + "printf '" + tool.out + "'\nexit " + std::to_string(tool.status) + "\n";
}

} // namespace

void WriteFakeTools(FakeTool preproc, FakeTool scaner, FakeTool compiler,
                    const std::string& program) {
    // A phase that succeeds writes its file, or Compile takes it for failed.
    WriteScript("preproc.exe",
                (preproc.status == 0 ? "date +%N >Phase01.tmp\n" : "") + ToolBody(preproc));
    WriteScript("scaner.exe",
                (scaner.status == 0 ? "date +%N >Phase02.tmp\n" : "") + ToolBody(scaner));
    MakeFile("program.body", "#!/bin/sh\n" + program);
    // The name is read when the script runs, so FileName.tmp may be written after this call.
    std::string make = "name=$(cat FileName.tmp)\ncp program.body \"$name\"\nchmod 755 \"$name\"\n";
    WriteScript("compiler.exe", (compiler.status == 0 ? make : "") + ToolBody(compiler));
}

} // namespace ternok::test
