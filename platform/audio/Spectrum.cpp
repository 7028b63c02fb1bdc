/*
 * Turns a block of samples into magnitude bins with KISS FFT's real transform. MagnitudeSpectrum
 * checks the sizes, has the thread's FftScratch prepare a plan and window weights, multiplies the
 * samples by the weights, transforms them and divides each magnitude by the sum of the weights.
 * The scratch is kept between calls, so Prepare must run before its buffers are used, and it
 * redoes only what a new size or window makes stale.
 */
#include "platform/audio/Spectrum.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace vigil
{

namespace
{

// x runs from 0 at the first sample to exactly 1 at the last, so the windows are symmetric:
// Hanning is 0 at both ends and 1 in the middle, Hamming 0.08 at the ends. n must be above 1; the
// size check in MagnitudeSpectrum makes it at least 128.
double Weight(FftWindow window, std::size_t i, std::size_t n)
{
    const double x = static_cast<double>(i) / static_cast<double>(n - 1);
    const double a = 2.0 * std::numbers::pi * x;
    switch (window)
    {
    case FftWindow::Rectangular: return 1.0;
    case FftWindow::Triangle: return 1.0 - std::abs(2.0 * x - 1.0);
    case FftWindow::Hamming: return 0.54 - 0.46 * std::cos(a);
    case FftWindow::Hanning: return 0.5 - 0.5 * std::cos(a);
    case FftWindow::Blackman: return 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
    case FftWindow::BlackmanHarris:
        return 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2.0 * a) - 0.01168 * std::cos(3.0 * a);
    }
    return 1.0;
}

struct FftrFree
{
    void operator()(kiss_fftr_cfg cfg) const { kiss_fftr_free(cfg); }
};

} // namespace

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
bool IsSpectrumSize(std::size_t bins) { return bins >= 64 && bins <= 8192 && (bins & (bins - 1)) == 0; }

namespace
{

// The plan, the buffers and the window's weights of the last size and window asked for on this
// thread: a source read every frame at one size allocates nothing after its first read.
struct FftScratch
{
    std::size_t n = 0;
    std::unique_ptr<kiss_fftr_state, FftrFree> cfg;
    std::vector<kiss_fft_scalar> input;
    std::vector<kiss_fft_cpx> spectrum;
    FftWindow window = FftWindow::Rectangular;
    std::vector<double> weights;
    double weightSum = 0.0;

    bool Prepare(std::size_t size, FftWindow shape)
    {
        if (size != n || !cfg)
        {
            cfg.reset(kiss_fftr_alloc(static_cast<int>(size), 0, nullptr, nullptr));
            if (!cfg)
            {
                n = 0;
                return false;
            }
            n = size;
            input.assign(size, 0);
            // A real transform of N samples gives N/2 + 1 bins: 513 for 1024. The last, at half
            // the sample rate, has no place in the caller's 512.
            spectrum.assign(size / 2 + 1, kiss_fft_cpx{});
            // Emptied so that the test below works the weights out again, even for the same
            // window.
            weights.clear();
        }
        if (weights.size() != size || shape != window)
        {
            window = shape;
            weights.resize(size);
            weightSum = 0.0;
            for (std::size_t i = 0; i < size; ++i)
            {
                weights[i] = Weight(shape, i, size);
                weightSum += weights[i];
            }
        }
        // The sum is the divisor of every bin, so it must be above 0.
        return weightSum > 0.0;
    }
};

} // namespace

bool MagnitudeSpectrum(std::span<const float> samples, std::span<float> out, FftWindow window)
{
    std::fill(out.begin(), out.end(), 0.0f);
    const std::size_t n = samples.size();
    if (!IsSpectrumSize(out.size()) || n != 2 * out.size())
        return false;
    // One scratch per thread needs no lock; sources that alternate between sizes or windows make
    // it rebuild each time.
    thread_local FftScratch scratch;
    if (!scratch.Prepare(n, window))
        return false;
    for (std::size_t i = 0; i < n; ++i)
        scratch.input[i] = static_cast<kiss_fft_scalar>(samples[i] * scratch.weights[i]);
    kiss_fftr(scratch.cfg.get(), scratch.input.data(), scratch.spectrum.data());
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<float>(std::hypot(static_cast<double>(scratch.spectrum[k].r),
                                               static_cast<double>(scratch.spectrum[k].i)) /
                                    scratch.weightSum);
    return true;
}

} // namespace vigil
