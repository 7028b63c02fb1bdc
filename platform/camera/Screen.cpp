/*
 * Changes the screen size as a pair, so a refused call leaves both earlier sides in place.
 */
#include "platform/camera/Screen.h"

#include "platform/runtime/Runtime.h"

#include <string>

namespace vigil
{

bool Screen::SetSize(int width, int height)
{
    // Both sides are tested before either is stored: 1920 x 0 does not leave a width of 1920
    // behind.
    if (width < 1 || width > MAX_SIZE || height < 1 || height > MAX_SIZE)
    {
        m_Runtime.GetLog().Error("[Screen] refused size " + std::to_string(width) + " x " + std::to_string(height) +
                                 ": each side must be a whole number of pixels from 1 to " +
                                 std::to_string(MAX_SIZE));
        return false;
    }
    m_Width = width;
    m_Height = height;
    return true;
}

} // namespace vigil
