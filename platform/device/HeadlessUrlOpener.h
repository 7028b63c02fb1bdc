#pragma once
// The URL opener of a headless run: it opens nothing, but keeps and traces (UrlOpen {"url"}) every
// URL it accepts, so a test or a trace shows which page the game would have shown.
#include "platform/device/UrlOpener.h"

#include <string>
#include <vector>

namespace vigil
{

class Runtime;

class HeadlessUrlOpener final : public UrlOpener
{
public:
    explicit HeadlessUrlOpener(Runtime& runtime) : m_Runtime(runtime) {}

    bool Open(const std::string& url) override;
    // The URLs accepted, oldest first.
    const std::vector<std::string>& Opened() const { return m_Opened; }

private:
    Runtime& m_Runtime;
    std::vector<std::string> m_Opened;
};

} // namespace vigil
