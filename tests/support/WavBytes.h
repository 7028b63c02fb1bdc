#pragma once
// The bytes of a 16-bit PCM WAV file as a header states them, whatever they say: tests of what a
// reader does with a file that lies.
#include <cstdint>
#include <string>
#include <vector>

namespace vigil::testing_support
{

inline void PutLittle(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The 44-byte header of a file of `channels` at `rate` whose data chunk claims `dataBytes`.
inline std::string WavHeader(std::uint32_t channels, std::uint32_t rate, std::uint32_t dataBytes)
{
    std::string bytes = "RIFF";
    PutLittle(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    PutLittle(bytes, 16, 4);
    PutLittle(bytes, 1, 2); // PCM
    PutLittle(bytes, channels, 2);
    PutLittle(bytes, rate, 4);
    PutLittle(bytes, rate * channels * 2, 4);
    PutLittle(bytes, channels * 2, 2);
    PutLittle(bytes, 16, 2);
    bytes += "data";
    PutLittle(bytes, dataBytes, 4);
    return bytes;
}

// A whole file: the header, then `samples` (interleaved) as the data, declared as `declared` bytes
// (the data's own size when negative).
inline std::string WavFile(std::uint32_t channels, std::uint32_t rate, const std::vector<std::int16_t>& samples,
                           long long declared = -1)
{
    const auto size = static_cast<std::uint32_t>(samples.size() * 2);
    std::string bytes = WavHeader(channels, rate, declared < 0 ? size : static_cast<std::uint32_t>(declared));
    for (std::int16_t s : samples)
        PutLittle(bytes, static_cast<std::uint16_t>(s), 2);
    return bytes;
}

} // namespace vigil::testing_support
