// Where the tools are: the reference's, found from where the check itself
// is installed (or beside it, in the build tree), and the student's in DIR.
#pragma once

#include <optional>
#include <string>

#include "check/check.h"

namespace ternok::check {

// The folder that holds all three reference tools: `given` when the user
// named one, else the installation's, else the folder of the check itself.
// Nothing when none holds them; `looked` then says where it looked.
std::optional<std::string> ReferenceFolder(const std::optional<std::string>& given,
                                           std::string& looked);

// Each tool DIR holds (a file or a link of that name, by absolute path).
Tools FindTools(const std::string& reference, const std::string& dir);

// Whether the student's tool of a phase is the reference's file itself.
bool IsReference(const PhaseTools& tools);

} // namespace ternok::check
