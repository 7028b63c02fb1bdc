#pragma once
#include "apps/vigil/CommandLine.h"

#include <iosfwd>

namespace vigil
{
class TypeRegistry;
}

namespace vigil::cli
{

struct RunRecord;

// Loads the level, simulates it and reports. Returns the process exit status: 0 on success,
// 2 when the level or an output file cannot be used (the message goes to `err`). With a picture
// asked for, `record` (when given) receives what the picture shows.
int RunLevel(const RunOptions& options, const TypeRegistry& registry, std::ostream& out, std::ostream& err,
             RunRecord* record = nullptr);

} // namespace vigil::cli
