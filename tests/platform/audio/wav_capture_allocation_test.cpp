#include "platform/audio/capture/WavCapture.h"

#include "support/AllocationCounter.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vigil
{
namespace
{

using testing_support::Allocations;

// A quarter-gigabyte file (sparse: its data reads as silence) opened and heard for two seconds:
// the memory asked for is a window of the file, not the file, nor the file at the recording's rate.
TEST(WavCaptureMemory, ALargeFileIsHeardWithoutBeingReadWhole)
{
    const auto file = std::filesystem::temp_directory_path() / ("vigil-wav-large-" + std::to_string(::getpid()) + ".wav");
    const std::uint32_t data = 256u << 20;
    std::ofstream(file, std::ios::binary) << testing_support::WavHeader(2, 8000, data);
    std::filesystem::resize_file(file, 44 + data);

    Allocations() = {};
    Allocations().counting = true;
    std::string error;
    auto wav = WavCapture::Load(file, error);
    std::unique_ptr<CaptureBackend::Stream> stream;
    std::vector<float> heard;
    heard.reserve(2 * 44100);
    if (wav)
        stream = wav->Open(wav->Devices().front(), 44100, 0.0, error);
    if (stream)
        stream->Read(2.0, heard);
    Allocations().counting = false;
    std::filesystem::remove(file);

    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(wav->FileFrames(), data / 4);
    EXPECT_EQ(heard.size(), 2u * 44100);
    EXPECT_LT(Allocations().bytes, 1 << 20) << Allocations().count << " allocations";
}

} // namespace
} // namespace vigil
