// Any bytes as the WAV file a microphone hears (`vigil run --microphone FILE`): headers whose rate,
// channel count or length disagree with the data, truncated chunks, odd formats. Loading either fails
// with a message naming the file or gives a device that records: through the Microphone service, as
// the game would, at a few frequencies, and straight from a stream over several reads.
#include "fuzz/FuzzSupport.h"
#include "platform/audio/capture/Microphone.h"
#include "platform/audio/capture/WavCapture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = vigil::fuzz::ScratchFolder() / "input.wav";
    vigil::fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));

    std::string error;
    std::unique_ptr<vigil::WavCapture> capture = vigil::WavCapture::Load(file, error);
    if (!capture)
    {
        if (error.find("input.wav") == std::string::npos)
            std::abort(); // a refused file is named in the message
        return 0;
    }

    // A stream read straight: a rate far from the file's, over reads of uneven lengths.
    const std::vector<std::string> devices = capture->Devices();
    if (devices.empty())
        std::abort();
    std::vector<float> samples;
    if (std::unique_ptr<vigil::CaptureBackend::Stream> stream = capture->Open(devices.front(), 8000, 0.0, error))
    {
        double now = 0;
        for (double step : {0.0, 0.001, 0.25, 0.5, 1.7})
        {
            now += step;
            stream->Read(now, samples);
        }
    }

    // Through the service, the way a level records.
    vigil::fuzz::QuietSink sink;
    vigil::Runtime runtime(1);
    runtime.GetLog().SetSink(&sink);
    runtime.BeginPlay();
    auto& mic = runtime.Service<vigil::Microphone>();
    mic.Install(std::move(capture));
    for (int frequency : {1, 44100, vigil::Microphone::MAX_FREQUENCY})
    {
        if (!mic.Start("", true, 1, frequency))
            continue;
        for (int frame = 0; frame < 3; ++frame)
            runtime.Advance(1.0 / 30.0);
        mic.End("");
    }
    return 0;
}
