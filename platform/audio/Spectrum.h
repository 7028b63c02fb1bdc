#pragma once
// The magnitude spectrum of a block of samples, as AudioSource::GetSpectrumData gives it.
//
// Scaling: for N = samples.size() (twice the bins), bin k = |X_k| / sum(w), X the real FFT of the
// windowed samples and w the window, for k = 0 .. N/2 - 1. A sine of amplitude A whose frequency f
// falls on a bin (f = k * sampleRate / N) so gives a peak of A / 2 at bin k whatever the window; a
// constant value c gives c at bin 0. Silence gives all zeros.
#include <cstddef>
#include <span>

namespace vigil
{

enum class FftWindow
{
    Rectangular,
    Triangle,
    Hamming,
    Hanning,
    Blackman,
    BlackmanHarris,
};

// Whether `bins` is a size GetSpectrumData takes: a power of two from 64 to 8192.
bool IsSpectrumSize(std::size_t bins);

// `out` takes samples.size() / 2 bins; samples.size() must be twice a size IsSpectrumSize takes
// (else `out` is zeroed and false returned).
bool MagnitudeSpectrum(std::span<const float> samples, std::span<float> out, FftWindow window);

} // namespace vigil
