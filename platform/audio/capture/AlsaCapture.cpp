/*
 * Records from ALSA devices into mono float samples. AlsaCapture holds two functions, one that
 * lists devices and one that opens them; its constructor here sets them to HintedDevices or a
 * fixed name, and to OpenDevice. Open wraps the opened PCM in an AlsaStream, whose Read drains the
 * waiting frames in chunks and passes them to AppendMono for conversion. The handle is owned by
 * AlsaPcm and closes with the stream.
 */
#include "platform/audio/capture/AlsaCapture.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vigil
{

namespace
{

class AlsaPcm final : public AlsaCapture::Pcm
{
public:
    explicit AlsaPcm(snd_pcm_t* pcm) : m_Pcm(pcm) {}
    ~AlsaPcm() override { snd_pcm_close(m_Pcm); }
    AlsaPcm(const AlsaPcm&) = delete;
    AlsaPcm& operator=(const AlsaPcm&) = delete;

    long Read(void* buffer, unsigned long frames) override
    {
        const snd_pcm_sframes_t got = snd_pcm_readi(m_Pcm, buffer, frames);
        // The device is opened non-blocking, so -EAGAIN only means that no frames are waiting.
        // Other negative codes go back to the caller, which hands them to Recover.
        return got == -EAGAIN ? 0 : static_cast<long>(got);
    }
    // The last argument, 1, keeps ALSA from printing a message for the error.
    bool Recover(int error) override { return snd_pcm_recover(m_Pcm, error, 1) == 0; }

private:
    snd_pcm_t* m_Pcm;
};

// Keeps the hints that can capture: those marked "Input" and those with no direction, but not
// "null", which is no real device.
std::vector<std::string> HintedDevices()
{
    std::vector<std::string> devices;
    int card = -1;
    if (snd_card_next(&card) != 0 || card < 0) // no sound card: nothing can capture
        return devices;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) != 0)
        return devices;
    for (void** h = hints; *h != nullptr; ++h)
    {
        char* name = snd_device_name_get_hint(*h, "NAME");
        char* io = snd_device_name_get_hint(*h, "IOID"); // null: both ways
        if (name != nullptr && (io == nullptr || std::strcmp(io, "Input") == 0) && std::strcmp(name, "null") != 0)
            devices.emplace_back(name);
        // ALSA allocates each hint string for the caller, so both are freed on every pass, kept or
        // not; freeing null does nothing.
        std::free(name);
        std::free(io);
    }
    snd_device_name_free_hint(hints);
    // The default device first: it is what "" means.
    const auto it = std::find(devices.begin(), devices.end(), "default");
    // The rotation moves only "default" and keeps the order of the rest: {a, b, default, c}
    // becomes {default, a, b, c}.
    if (it != devices.end())
        std::rotate(devices.begin(), it, it + 1);
    return devices;
}

AlsaCapture::Opened OpenDevice(const std::string& device, int frequency, std::string& error)
{
    AlsaCapture::Opened opened;
    snd_pcm_t* pcm = nullptr;
    if (const int e = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK); e < 0)
    {
        error = "ALSA cannot open \"" + device + "\": " + snd_strerror(e);
        return opened;
    }
    struct Try
    {
        snd_pcm_format_t pcmFormat;
        AlsaCapture::SampleFormat format;
        int channels;
    };
    const Try tries[] = {{SND_PCM_FORMAT_FLOAT, AlsaCapture::SampleFormat::Float, 1},
                         {SND_PCM_FORMAT_S16, AlsaCapture::SampleFormat::S16, 1},
                         {SND_PCM_FORMAT_S16, AlsaCapture::SampleFormat::S16, 2}};
    // The formats are tried in order and the first one accepted wins: mono float, mono 16-bit,
    // then stereo 16-bit. If none is, e still holds the last refusal, which becomes the error
    // message. The 1 before the latency lets ALSA resample when the hardware lacks the asked
    // frequency.
    int e = 0;
    for (const Try& t : tries)
    {
        // Half a second of latency: frames come far more often than that.
        e = snd_pcm_set_params(pcm, t.pcmFormat, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(t.channels),
                               static_cast<unsigned>(frequency), 1, 500000);
        if (e == 0)
        {
            opened.format = t.format;
            opened.channels = t.channels;
            break;
        }
    }
    // Started here, so that frames are already gathering by the first Read.
    if (e == 0)
        e = snd_pcm_start(pcm);
    if (e < 0)
    {
        error = "ALSA cannot record from \"" + device + "\" at " + std::to_string(frequency) + " Hz: " + snd_strerror(e);
        // No AlsaPcm owns the handle yet, so it is closed by hand.
        snd_pcm_close(pcm);
        return opened;
    }
    opened.pcm = std::make_unique<AlsaPcm>(pcm);
    return opened;
}

class AlsaStream final : public CaptureBackend::Stream
{
public:
    explicit AlsaStream(AlsaCapture::Opened opened) : m_Opened(std::move(opened)) {}

    void Read(double, std::vector<float>& out) override
    {
        constexpr unsigned long CHUNK = 1024;
        const std::size_t sampleBytes = m_Opened.format == AlsaCapture::SampleFormat::Float ? sizeof(float) : sizeof(std::int16_t);
        // Room for one chunk in the device's own layout: 1024 frames of stereo 16-bit take 4096
        // bytes.
        m_Buffer.resize(CHUNK * sampleBytes * static_cast<std::size_t>(m_Opened.channels));
        // Everything waiting, never more than a few chunks a frame, never a wait.
        for (int round = 0; round < 64 && !m_Failed; ++round)
        {
            const long got = m_Opened.pcm->Read(m_Buffer.data(), CHUNK);
            if (got < 0)
            {
                m_Failed = !m_Opened.pcm->Recover(static_cast<int>(got));
                continue;
            }
            AlsaCapture::AppendMono(m_Buffer.data(), got, m_Opened.format, m_Opened.channels, out);
            // A short chunk means the device has no more waiting; a full one may have left some
            // behind, so the loop goes on.
            if (static_cast<unsigned long>(got) < CHUNK)
                break;
        }
    }

private:
    AlsaCapture::Opened m_Opened;
    std::vector<unsigned char> m_Buffer;
    bool m_Failed = false; // a device gone for good: nothing more is read
};

} // namespace

AlsaCapture::AlsaCapture(std::string device)
{
    // A named device is listed as given, without asking ALSA whether it exists; a wrong name shows
    // up as an error from Open.
    if (device.empty())
        m_List = HintedDevices;
    else
        m_List = [device] { return std::vector<std::string>{device}; };
    m_Open = OpenDevice;
}

std::unique_ptr<CaptureBackend::Stream> AlsaCapture::Open(const std::string& device, int frequency, double, std::string& error)
{
    Opened opened = m_Open(device, frequency, error);
    if (!opened.pcm)
        return nullptr;
    // The opener can be supplied from outside, and with a channel count below 1 the read buffer
    // would have no size and AppendMono would drop everything.
    opened.channels = std::max(opened.channels, 1);
    return std::make_unique<AlsaStream>(std::move(opened));
}

// Each output sample is the average of a frame's channels, so stereo 0.5 and -0.25 give 0.125.
// Results are added after what `out` already holds.
void AlsaCapture::AppendMono(const void* data, long frames, SampleFormat format, int channels, std::vector<float>& out)
{
    if (frames <= 0 || channels < 1)
        return;
    const auto n = static_cast<std::size_t>(frames);
    const auto c = static_cast<std::size_t>(channels);
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        for (std::size_t k = 0; k < c; ++k)
        {
            if (format == SampleFormat::Float)
            {
                float v = 0.0f;
                // Copied bytewise because `data` is a plain byte buffer with no promise of
                // alignment; sample k of frame i sits at index i * c + k.
                std::memcpy(&v, static_cast<const unsigned char*>(data) + (i * c + k) * sizeof(float), sizeof v);
                sum += v;
            }
            else
            {
                std::int16_t v = 0;
                std::memcpy(&v, static_cast<const unsigned char*>(data) + (i * c + k) * sizeof v, sizeof v);
                // Dividing by 32768 maps -32768 to exactly -1 and 16384 to 0.5; the largest value,
                // 32767, stays just below 1.
                sum += static_cast<float>(v) / 32768.0f;
            }
        }
        // The clamp matters for float devices, whose samples may go beyond [-1, 1].
        out.push_back(std::clamp(sum / static_cast<float>(channels), -1.0f, 1.0f));
    }
}

} // namespace vigil
