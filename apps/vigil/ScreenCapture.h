#pragma once
// The player's screen of a run (`vigil run --screen`): drawn once, when game time first reaches the
// moment asked for, or at the end of the run when there is no moment or the run ends before it.
// The main camera draws it; the perception's ambient intensity lights it.
#include <string>
#include <vector>

namespace vigil
{
class Runtime;
}

namespace vigil::cli
{

class ScreenCapture
{
public:
    // `at`: the game time of the screen; negative for the end of the run.
    explicit ScreenCapture(double at) : m_At(at) {}

    // Once the level is loaded and after each frame. False (with Error()) when the screen was due and
    // could not be drawn.
    bool Offer(Runtime& runtime);
    // After the last frame: draws the screen now when its moment never came.
    bool Finish(Runtime& runtime);

    bool Taken() const { return m_Taken; }
    // Whether the moment was reached (false after Finish means the screen shows the end instead).
    bool ReachedMoment() const { return m_Reached; }
    double Time() const { return m_Time; }
    const std::vector<unsigned char>& Png() const { return m_Png; }
    const std::string& Error() const { return m_Error; }

    // "" when the runtime has a main camera, else why the screen cannot be drawn.
    static std::string CheckCamera(Runtime& runtime);

private:
    bool Take(Runtime& runtime);

    double m_At;
    bool m_Taken = false;
    bool m_Reached = false;
    double m_Time = 0.0;
    std::vector<unsigned char> m_Png;
    std::string m_Error;
};

} // namespace vigil::cli
