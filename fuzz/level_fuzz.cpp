// Any bytes as a level file: loading either fails with a message or gives a level that then runs a
// few frames. Neither may crash, hang or leak.
#include "fuzz/FuzzSupport.h"
#include "fuzz/LevelTypes.h"
#include "platform/level/LevelLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vigil::fuzz::QuietSink sink;
    vigil::Runtime runtime(1);
    runtime.GetLog().SetSink(&sink);
    // What a level writes (screenshots, saves) stays in the scratch folder, out of the user's data.
    runtime.GetApplication().SetDataFolder(vigil::fuzz::ScratchFolder() / "data");
    runtime.BeginPlay();
    std::string error;
    if (vigil::LoadLevelText(runtime, text, "fuzz.json", vigil::fuzz::LevelTypes(), &error))
    {
        for (int frame = 0; frame < 5; ++frame)
            runtime.Advance(1.0 / 30.0);
    }
    else if (error.empty())
    {
        std::abort(); // a failed load always says why
    }
    return 0;
}
