/*
 * Makes clips that own a sample buffer, and copies blocks in and out of it as a ring. Create fixes
 * the buffer's size and the copies never change it. GetData and SetData share one loop: a first
 * run from the offset to the end of the buffer, then further runs from index 0 until the caller's
 * block is used up.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>

namespace vigil
{

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int samples, int frequency)
{
    samples = std::max(samples, 1);
    frequency = std::max(frequency, 1);
    auto clip = std::make_shared<AudioClip>(std::move(name), static_cast<float>(static_cast<double>(samples) / frequency));
    clip->m_Samples.assign(static_cast<std::size_t>(samples), 0.0f);
    clip->m_Frequency = frequency;
    return clip;
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const
{
    if (m_Samples.empty() || offsetSamples < 0 || offsetSamples >= SampleCount())
        return false;
    std::size_t at = static_cast<std::size_t>(offsetSamples);
    for (std::size_t done = 0; done < out.size();)
    {
        // With 10 samples, offset 8 and room for 5, the first run copies 2 and the second 3. A
        // block longer than the clip repeats it.
        const std::size_t run = std::min(out.size() - done, m_Samples.size() - at);
        std::copy_n(m_Samples.begin() + static_cast<std::ptrdiff_t>(at), run, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += run;
        at = 0;
    }
    return true;
}

bool AudioClip::SetData(std::span<const float> samples, int offsetSamples)
{
    if (m_Samples.empty() || offsetSamples < 0 || offsetSamples >= SampleCount())
        return false;
    // More than the clip holds: only the last of them stay, as a ring would keep them.
    if (samples.size() > m_Samples.size())
    {
        const std::size_t skipped = samples.size() - m_Samples.size();
        // The start moves on by what was dropped, so each kept sample lands where a full write
        // would leave it: 13 samples at offset 8 of a 10-sample clip drop 3 and start at 11 % 10 =
        // 1.
        offsetSamples = static_cast<int>((static_cast<std::size_t>(offsetSamples) + skipped) % m_Samples.size());
        samples = samples.subspan(skipped);
    }
    std::size_t at = static_cast<std::size_t>(offsetSamples);
    for (std::size_t done = 0; done < samples.size();)
    {
        const std::size_t run = std::min(samples.size() - done, m_Samples.size() - at);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(done), run, m_Samples.begin() + static_cast<std::ptrdiff_t>(at));
        done += run;
        at = 0;
    }
    return true;
}

} // namespace vigil
