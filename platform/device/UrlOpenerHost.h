#pragma once
// Where the game finds the URL opener: a runtime service.
//
//   runtime.Service<UrlOpenerHost>().Install(std::make_unique<XdgUrlOpener>(runtime)); // `vigil run --open-urls`
//   runtime.Service<UrlOpenerHost>().Opener().Open("https://example.com/");           // the game
//
// With nothing installed, the first Opener() makes a HeadlessUrlOpener, which only records and
// traces what it is asked to open; so tests and `vigil run` never start a browser unless told to.
#include "platform/device/HeadlessUrlOpener.h"
#include "platform/device/UrlOpener.h"

#include <memory>

namespace vigil
{

class Runtime;

class UrlOpenerHost
{
public:
    explicit UrlOpenerHost(Runtime& runtime) : m_Runtime(runtime) {}
    UrlOpenerHost(const UrlOpenerHost&) = delete;
    UrlOpenerHost& operator=(const UrlOpenerHost&) = delete;

    // The installed opener; the headless one, made now, when none is.
    UrlOpener& Opener();
    // Replaces whatever was there; null goes back to the headless default at the next Opener().
    void Install(std::unique_ptr<UrlOpener> opener);
    // The headless opener when that is the one there, else null; never makes one.
    HeadlessUrlOpener* Headless() const { return m_Headless; }

private:
    Runtime& m_Runtime;
    std::unique_ptr<UrlOpener> m_Opener;
    HeadlessUrlOpener* m_Headless = nullptr; // m_Opener when it is the headless one
};

} // namespace vigil
