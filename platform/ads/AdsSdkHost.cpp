/*
 * Keeps the one SDK in use, making a simulated one on demand, with m_Simulated pointing at it
 * while it is there.
 */
#include "platform/ads/AdsSdkHost.h"

#include <utility>

namespace vigil
{

AdsSdkHost::~AdsSdkHost() = default;

AdsSdk& AdsSdkHost::Sdk()
{
    if (!m_Sdk)
    {
        auto simulated = std::make_unique<SimulatedAdsSdk>(m_Runtime, m_Settings);
        m_Simulated = simulated.get();
        m_Sdk = std::move(simulated);
    }
    return *m_Sdk;
}

void AdsSdkHost::Install(std::unique_ptr<AdsSdk> sdk)
{
    // The cast comes before the move empties sdk; null or another SDK leaves m_Simulated null.
    m_Simulated = dynamic_cast<SimulatedAdsSdk*>(sdk.get());
    m_Sdk = std::move(sdk);
}

void AdsSdkHost::Configure(SimulatedAdsSettings settings)
{
    m_Settings = std::move(settings);
    if (m_Simulated != nullptr)
        m_Simulated->Configure(m_Settings);
}

} // namespace vigil
