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

bool IsSpectrumSize(std::size_t bins) { return bins >= 64 && bins <= 8192 && (bins & (bins - 1)) == 0; }

bool MagnitudeSpectrum(std::span<const float> samples, std::span<float> out, FftWindow window)
{
    std::fill(out.begin(), out.end(), 0.0f);
    const std::size_t n = samples.size();
    if (!IsSpectrumSize(out.size()) || n != 2 * out.size())
        return false;
    std::vector<kiss_fft_scalar> input(n);
    double weightSum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double w = Weight(window, i, n);
        weightSum += w;
        input[i] = static_cast<kiss_fft_scalar>(samples[i] * w);
    }
    std::unique_ptr<kiss_fftr_state, FftrFree> cfg(kiss_fftr_alloc(static_cast<int>(n), 0, nullptr, nullptr));
    if (!cfg || weightSum <= 0.0)
        return false;
    std::vector<kiss_fft_cpx> spectrum(n / 2 + 1);
    kiss_fftr(cfg.get(), input.data(), spectrum.data());
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<float>(std::hypot(static_cast<double>(spectrum[k].r), static_cast<double>(spectrum[k].i)) / weightSum);
    return true;
}

} // namespace vigil
