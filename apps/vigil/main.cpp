// vigil: simulate a level headless and print what happened.
#include "apps/vigil/CommandLine.h"
#include "apps/vigil/OutputFile.h"
#include "apps/vigil/RunCommand.h"
#include "game/GameTypes.h"
#include "perception/PerceptionTypes.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"

#include <iostream>
#include <string>
#include <vector>

// Parses the arguments, answers help and version directly, and otherwise hands the run to
// RunLevel, whose result becomes the exit code. A command line that does not parse is reported on
// stderr and ends with USAGE_MISTAKE.
int main(int argc, char** argv)
{
    using namespace vigil;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto parsed = cli::ParseCommandLine(args, &error);
    if (!parsed)
    {
        std::cerr << "vigil: " << error << '\n';
        return cli::USAGE_MISTAKE;
    }
    switch (parsed->command)
    {
    case cli::Command::Help:
        std::cout << cli::HelpText();
        return 0;
    case cli::Command::Version:
        std::cout << "vigil 0.1.0\n";
        return 0;
    case cli::Command::Run:
        break;
    }
    cli::RemoveTemporaryFilesOnSignals();
    // All three groups of types are registered before RunLevel receives the registry; help and
    // version have returned by now and never build it.
    TypeRegistry registry;
    RegisterPlatformTypes(registry);
    RegisterPerceptionTypes(registry);
    game::RegisterGameTypes(registry);
    return cli::RunLevel(parsed->run, registry, std::cout, std::cerr);
}
