#include "platform/ui/Image.h"

#include "platform/math/MathUtil.h"

#include <cmath>

namespace vigil
{

namespace
{
float ClampFill(float amount) { return std::isnan(amount) ? 0.0f : Clamp01(amount); }
} // namespace

// Clamped on reading as well: a level file writes the field directly.
float Image::GetFillAmount() const { return ClampFill(m_FillAmount); }

void Image::SetFillAmount(float amount) { m_FillAmount = ClampFill(amount); }

} // namespace vigil
