/*
 * Keeps three shared 80-byte name buffers and resets them whole, so no tail of a longer old name
 * stays behind the NUL.
 */
#include "shared/file_names.h"

#include <cstring>

namespace ternok {

char ProgramFileName[FileNameSize];
char WorkFileName[FileNameSize];
char ComFileName[FileNameSize];

void ResetFileNames() {
    std::memset(ProgramFileName, 0, sizeof ProgramFileName);
    std::memset(WorkFileName, 0, sizeof WorkFileName);
    std::memset(ComFileName, 0, sizeof ComFileName);
    std::strcpy(ProgramFileName, "Zero.tnk");
}

} // namespace ternok
