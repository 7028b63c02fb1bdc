/*
 * Owns the one URL opener in use and makes the headless one on first need.
 */
#include "platform/device/UrlOpenerHost.h"

#include <utility>

namespace vigil
{

UrlOpener& UrlOpenerHost::Opener()
{
    if (!m_Opener)
    {
        auto headless = std::make_unique<HeadlessUrlOpener>(m_Runtime);
        m_Headless = headless.get();
        m_Opener = std::move(headless);
    }
    return *m_Opener;
}

void UrlOpenerHost::Install(std::unique_ptr<UrlOpener> opener)
{
    // Taken before the move, after which opener would be null and a headless opener would go
    // unnoticed.
    m_Headless = dynamic_cast<HeadlessUrlOpener*>(opener.get());
    m_Opener = std::move(opener);
}

} // namespace vigil
