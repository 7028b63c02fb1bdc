/*
 * Turns an opened sound file into microphone input. Load opens the file and checks its header, and
 * Open then hands out a stream for each recording. A stream works out from the clock how many
 * samples are due, maps each to a place in the file and asks its own window for the mono values
 * there. The window goes to disk only when a frame outside it is wanted. Streams share one file
 * handle and so its read position, which is why a window seeks before it reads.
 */
#include "platform/audio/capture/WavCapture.h"

#include "platform/audio/capture/Microphone.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace vigil
{

static_assert(WavCapture::MAX_RATE == Microphone::MAX_FREQUENCY, "a file is heard at the rates a recording is made at");

// Owns the libsndfile handle through a shared_ptr, so the file closes when the last holder goes,
// be it the backend or a stream.
struct WavCapture::SoundFile
{
    SNDFILE* sound;
    int channels;
    int rate;
    long long frames;

    SoundFile(SNDFILE* s, const SF_INFO& info) : sound(s), channels(info.channels), rate(info.samplerate), frames(info.frames) {}
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() { sf_close(sound); }
};

namespace
{

// The file's mono samples, asked for in rising order between returns to the start: a window of
// them read (seeking first, as recordings share the file) when one outside it is asked for.
class MonoWindow
{
public:
    explicit MonoWindow(std::shared_ptr<WavCapture::SoundFile> file) : m_File(std::move(file)) {}

    float At(long long frame)
    {
        // The window starts out empty, so the first request fills it whatever the frame.
        if (frame < m_Start || frame >= m_Start + static_cast<long long>(m_Mono.size()))
            Fill(frame);
        return m_Mono[static_cast<std::size_t>(frame - m_Start)];
    }

private:
    void Fill(long long frame)
    {
        // The frame must lie before the file's end, or the count would not be positive. In a file
        // of 5000 frames, a fill at 4096 takes 904.
        const auto count = static_cast<std::size_t>(std::min(WavCapture::WINDOW_FRAMES, m_File->frames - frame));
        const auto channels = static_cast<std::size_t>(m_File->channels);
        m_Frames.resize(count * channels);
        sf_count_t read = 0;
        if (sf_seek(m_File->sound, frame, SEEK_SET) == frame)
            read = sf_readf_float(m_File->sound, m_Frames.data(), static_cast<sf_count_t>(count));
        // A file shorter than its header says is heard as silence where the data is missing.
        m_Mono.assign(count, 0.0f);
        // A failed read may give a negative count, which is taken as none.
        for (std::size_t i = 0; i < static_cast<std::size_t>(std::max<sf_count_t>(read, 0)); ++i)
        {
            float sum = 0.0f;
            for (std::size_t c = 0; c < channels; ++c)
                sum += m_Frames[i * channels + c];
            m_Mono[i] = sum / static_cast<float>(channels);
        }
        m_Start = frame;
    }

    std::shared_ptr<WavCapture::SoundFile> m_File;
    std::vector<float> m_Frames; // interleaved, as read
    std::vector<float> m_Mono;
    long long m_Start = 0;
};

// The file at `frequency`: output sample i of a round is the straight line between the file's
// samples either side of i * rate / frequency; a round is the file's length taken to `frequency`.
class WavStream final : public CaptureBackend::Stream
{
public:
    WavStream(std::shared_ptr<WavCapture::SoundFile> file, int frequency, double start)
        : m_Frames(file->frames), m_From(file->rate), m_To(frequency), m_Start(start), m_Window(std::move(file))
    {
        // A short file can round to no samples at all: 1 frame at 48000 Hz taken to 8000 Hz is
        // 0.17. It is raised to 1, as 0 marks an empty file.
        if (m_Frames > 0)
            m_Round = m_From == m_To ? m_Frames
                                     : std::max(std::llround(static_cast<double>(m_Frames) * m_To / m_From), 1LL);
    }

    void Read(double unscaledNow, std::vector<float>& out) override
    {
        // Counted from the start, not per call, so fractions are not lost: at 8000 Hz and 60 calls
        // a second the totals are 133, 266, 400. The small addition keeps a product just under a
        // whole number from delaying a sample.
        const auto due = static_cast<long long>(std::floor((unscaledNow - m_Start) * m_To + 1e-6));
        for (; m_Made < due; ++m_Made)
            out.push_back(m_Round > 0 ? Sample(m_Made % m_Round) : 0.0f);
    }

private:
    float Sample(long long i)
    {
        if (m_From == m_To)
            return m_Window.At(i);
        const double at = static_cast<double>(i) * (static_cast<double>(m_From) / m_To);
        const auto left = static_cast<long long>(at);
        const double f = at - static_cast<double>(left);
        const float a = m_Window.At(std::min(left, m_Frames - 1));
        // At the file's end the last sample is held, not blended with the first. Fetching this one
        // may refill the window, but the left value is already copied.
        const float b = m_Window.At(std::min(left + 1, m_Frames - 1));
        return static_cast<float>(a + (b - a) * f);
    }

    // Declared before m_Window because members initialise in this order: the length and rate must
    // be read before the pointer is moved away.
    long long m_Frames;
    int m_From, m_To;
    double m_Start;
    MonoWindow m_Window;
    long long m_Round = 0; // samples at m_To before the file starts again; 0 for an empty file
    long long m_Made = 0;
};

} // namespace

std::unique_ptr<WavCapture> WavCapture::Load(const std::filesystem::path& file, std::string& error)
{
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr)
    {
        error = file.string() + ": cannot be read as a sound file: " + sf_strerror(nullptr);
        return nullptr;
    }
    // From here the handle has an owner, so the refusals below close it by returning.
    auto opened = std::make_shared<SoundFile>(sound, info);
    std::string wrong;
    if (info.channels < 1 || info.channels > MAX_CHANNELS)
        wrong = file.string() + ": has " + std::to_string(info.channels) + " channels, not 1 to " + std::to_string(MAX_CHANNELS);
    else if (info.samplerate < MIN_RATE || info.samplerate > MAX_RATE)
        wrong = file.string() + ": has a sample rate of " + std::to_string(info.samplerate) + " Hz, not " +
                std::to_string(MIN_RATE) + " to " + std::to_string(MAX_RATE) + " Hz";
    else if (!info.seekable || info.frames < 0)
        wrong = file.string() + ": cannot be played over and over, as it cannot be read from its start again";
    if (!wrong.empty())
    {
        error = wrong;
        return nullptr;
    }
    return std::unique_ptr<WavCapture>(new WavCapture(file.filename().string(), std::move(opened)));
}

int WavCapture::FileFrequency() const { return m_File->rate; }
long long WavCapture::FileFrames() const { return m_File->frames; }

std::unique_ptr<CaptureBackend::Stream> WavCapture::Open(const std::string& device, int frequency, double unscaledNow,
                                                         std::string& error)
{
    if (device != m_Device)
    {
        error = "the WAV microphone has only the device \"" + m_Device + "\"";
        return nullptr;
    }
    return std::make_unique<WavStream>(m_File, frequency, unscaledNow);
}

} // namespace vigil
