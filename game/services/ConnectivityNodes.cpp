/*
 * Turns the device's reachability into script results: a yes/no check, a one-shot event on a
 * change, and values written to variables and the log. Reads go through ReachabilityOf, and the
 * only state kept between them is the previous one that ConnectionChangeEvent compares against.
 * That event needs OnEnabled to take its baseline before OnUpdate looks for a change.
 */
#include "game/services/ConnectivityNodes.h"

#include "platform/app/Log.h"
#include "platform/device/Reachability.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptTrigger.h"

namespace vigil::game
{

namespace
{

NetworkReachability ReachabilityOf(Runtime& runtime) { return runtime.Service<Reachability>().Get(); }
bool Connected(Runtime& runtime) { return ReachabilityOf(runtime) != NetworkReachability::NotReachable; }

} // namespace

// Without a runtime the answer is false for either value of m_Expected, so a node waiting for "not
// connected" does not pass there either.
bool ConditionIsInternetConnected::Check(const ScriptArgs& args) const
{
    Runtime* runtime = args.GetRuntime();
    return runtime != nullptr && Connected(*runtime) == m_Expected;
}

ConnectionChangeEvent::ConnectionChangeEvent() : m_TargetStringVariable(TextTarget::Make<SetStringNone>()) {}

void ConnectionChangeEvent::OnEnabled(ScriptTrigger& trigger)
{
    m_HasTriggeredThisEnableSession = false;
    m_PreviouslyConnected = Connected(trigger.GetRuntime());
}

// Compares the state at each update with the one before. For the connected event, enabled while
// online: the drop to offline does not match its direction but is remembered, and the return
// online then fires.
void ConnectionChangeEvent::OnUpdate(ScriptTrigger& trigger)
{
    if (m_HasTriggeredThisEnableSession)
        return;
    const bool now = Connected(trigger.GetRuntime());
    if (now == FiresWhenConnected() && m_PreviouslyConnected != now)
    {
        SceneObject& self = trigger.GetObject();
        trigger.Execute(&self);
        if (m_OutputStringStatus)
            m_TargetStringVariable.Set(ScriptArgs(self, &self), StatusText());
        m_HasTriggeredThisEnableSession = true;
        return;
    }
    m_PreviouslyConnected = now;
}

InstructionStoreInternetStatus::InstructionStoreInternetStatus()
    : m_TargetVariable(BoolTarget::Make<SetBoolNone>()), m_TargetStringVariable(TextTarget::Make<SetStringNone>())
{
}

Task InstructionStoreInternetStatus::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    if (runtime == nullptr)
        co_return;
    const bool connected = Connected(*runtime);
    // The boolean is stored whether or not the string is wanted.
    m_TargetVariable.Set(args, connected);
    std::string message = std::string("Internet Connection Status (bool): ") + (connected ? "True" : "False") +
                          " (Stored in variable)";
    if (m_StoreStringStatus)
    {
        const std::string& text = connected ? m_ConnectedText : m_NotConnectedText;
        m_TargetStringVariable.Set(args, text);
        message += ", (string): '" + text + "' (Stored in variable)";
    }
    runtime->GetLog().Info(message);
}

InstructionLogAdConnectionType::InstructionLogAdConnectionType() : setTarget(TextTarget::Make<SetStringNone>()) {}

Task InstructionLogAdConnectionType::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    if (runtime == nullptr)
        co_return;
    // Stays as it is for NotReachable and for a value outside the three cases, so text is never
    // null when it is stored and appended below.
    const char* text = "Bağlantı Yok";
    switch (ReachabilityOf(*runtime))
    {
    case NetworkReachability::ReachableViaCarrierDataNetwork: text = "Mobil Veri"; break;
    case NetworkReachability::ReachableViaLocalAreaNetwork: text = "WiFi Bağlantısı"; break;
    case NetworkReachability::NotReachable: break;
    }
    setTarget.Set(args, text);
    runtime->GetLog().Info(std::string("Ad Connection Type: ") + text);
}

} // namespace vigil::game
