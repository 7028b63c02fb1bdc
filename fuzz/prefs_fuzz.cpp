// Any bytes as a prefs file: the store reads what it can (or starts empty and puts the file aside),
// and whatever it holds saves and reads back to the same keys and values.
#include "fuzz/FuzzSupport.h"
#include "platform/app/PrefsStore.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    const fs::path folder = vigil::fuzz::ScratchFolder() / "prefs";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const fs::path file = folder / "prefs.txt";
    vigil::fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));

    vigil::fuzz::QuietSink sink;
    vigil::Log log;
    log.SetSink(&sink);
    vigil::PrefsStore store(file, log);
    if (store.KeyCount() == 0)
        return 0;
    if (!store.Save())
        std::abort();
    const std::string saved = vigil::fuzz::ReadFile(file);
    vigil::PrefsStore again(file, log);
    if (again.KeyCount() != store.KeyCount())
        std::abort();
    if (!again.Save() || vigil::fuzz::ReadFile(file) != saved)
        std::abort(); // a second round changes nothing
    return 0;
}
