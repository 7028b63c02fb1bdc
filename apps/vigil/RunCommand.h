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
// USAGE_MISTAKE when the outputs would overwrite the level or each other, RUN_FAILED when the level
// cannot be loaded or an output cannot be written (the message goes to `err`). The timeline goes to
// `out`, or to `err` when the trace goes to standard output. With a picture asked for, `record` (when
// given) receives what the picture shows.
int RunLevel(const RunOptions& options, const TypeRegistry& registry, std::ostream& out, std::ostream& err,
             RunRecord* record = nullptr);

} // namespace vigil::cli
