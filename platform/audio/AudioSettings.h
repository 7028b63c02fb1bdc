#pragma once
// Facts of the audio output that game code reads to relate spectrum bins to frequencies.
namespace vigil
{

struct AudioSettings
{
    // The headless output mixes nothing, so its rate is fixed: the common rate of phones and PCs.
    static constexpr int OUTPUT_SAMPLE_RATE = 48000;
    static constexpr int OutputSampleRate() { return OUTPUT_SAMPLE_RATE; }
};

} // namespace vigil
