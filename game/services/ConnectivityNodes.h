/*
 * Declares each node as a set of public fields handed to a visitor by name, plus the calls that
 * scripting makes on it. The two events share ConnectionChangeEvent, which keeps the state and
 * does the comparing, while the leaf classes supply only a direction and a text. OnEnabled resets
 * that state, so it has to run before the updates of a session.
 */
#pragma once
// Nodes that read the device's internet reachability (none, mobile data or Wi-Fi): a condition, two
// events that fire on a change of connection, and instructions that store or log the state. None
// of them sends network traffic.
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

#include <string>

namespace vigil::game
{

class ConditionIsInternetConnected final : public Cloneable<ConditionIsInternetConnected, ConditionNode>
{
public:
    // The answer that makes the condition true: with false it holds while the device is offline.
    bool m_Expected = true;

    VIGIL_NODE_INFO("Is Internet Connected?", "Network/Connection Status",
                    "Checks if the device is connected to the Internet (WiFi or Mobile Data).")
    VIGIL_NODE_KEYWORDS("Network", "Internet", "Connection", "Online", "WiFi", "Mobile Data", "Reachability", "Condition")
    std::string Summary() const override { return std::string("Internet is ") + (m_Expected ? "Connected" : "Not Connected"); }
    void Describe(FieldVisitor& v) override { v("m_Expected", m_Expected); }
    bool Check(const ScriptArgs& args) const override;
};

// Fires its trigger once per enable, on the first change seen in its direction; the state found when
// the trigger is enabled does not count.
class ConnectionChangeEvent : public EventNode
{
public:
    // The state seen by OnEnabled or by the last update that compared without firing. OnEnabled
    // overwrites it, so the initial false is not itself taken as a baseline.
    bool m_PreviouslyConnected = false;
    // Latch that closes after firing; OnUpdate then returns before reading reachability until
    // OnEnabled opens it again.
    bool m_HasTriggeredThisEnableSession = false;
    bool m_OutputStringStatus = false;
    TextTarget m_TargetStringVariable;

    ConnectionChangeEvent();
    void OnEnabled(ScriptTrigger& trigger) override;
    void OnUpdate(ScriptTrigger& trigger) override;

protected:
    // Not an override of Describe: the leaf classes override that, call this first and then add
    // their own text field.
    void DescribeCommon(FieldVisitor& v)
    {
        v("m_PreviouslyConnected", m_PreviouslyConnected);
        v("m_HasTriggeredThisEnableSession", m_HasTriggeredThisEnableSession);
        v("m_OutputStringStatus", m_OutputStringStatus);
        v("m_TargetStringVariable", m_TargetStringVariable);
    }

private:
    // The direction to watch for: true fires on offline to online, false on online to offline.
    // OnUpdate calls it through the base, so one comparison serves both events.
    virtual bool FiresWhenConnected() const = 0;
    // Returned by reference, so an implementation must hand back a string that outlives the call;
    // both leaf classes return a member.
    virtual const std::string& StatusText() const = 0;
};

class EventOnInternetConnected final : public Cloneable<EventOnInternetConnected, ConnectionChangeEvent>
{
public:
    std::string m_ConnectedString = "Connected";

    VIGIL_NODE_INFO("On Internet Connected", "Connection/Connection Status",
                    "Triggers once when the device transitions from no internet connection to an active one (WiFi or "
                    "Mobile Data). Optionally stores 'Connected' to a string variable. This event runs once each "
                    "time the Trigger is enabled.")
    VIGIL_NODE_KEYWORDS("Network", "Internet", "Connection", "Online", "WiFi", "Mobile Data", "Connect", "Reachability",
                        "Event", "String")
    void Describe(FieldVisitor& v) override
    {
        DescribeCommon(v);
        v("m_ConnectedString", m_ConnectedString);
    }

private:
    bool FiresWhenConnected() const override { return true; }
    const std::string& StatusText() const override { return m_ConnectedString; }
};

class EventOnInternetDisconnected final : public Cloneable<EventOnInternetDisconnected, ConnectionChangeEvent>
{
public:
    std::string m_DisconnectedString = "Disconnected";

    VIGIL_NODE_INFO("On Internet Disconnected", "Connection/Connection Status",
                    "Triggers once when the device transitions from an active internet connection (WiFi or Mobile "
                    "Data) to no connection. Optionally stores 'Disconnected' to a string variable. This event runs "
                    "once each time the Trigger is enabled.")
    VIGIL_NODE_KEYWORDS("Network", "Internet", "Connection", "Offline", "WiFi", "Mobile Data", "Disconnect",
                        "Reachability", "Event", "String")
    void Describe(FieldVisitor& v) override
    {
        DescribeCommon(v);
        v("m_DisconnectedString", m_DisconnectedString);
    }

private:
    // Makes OnUpdate look for an offline state after an online one; a session that starts offline
    // therefore needs a connection first and then its loss.
    bool FiresWhenConnected() const override { return false; }
    const std::string& StatusText() const override { return m_DisconnectedString; }
};

class InstructionStoreInternetStatus final : public Cloneable<InstructionStoreInternetStatus, InstructionNode>
{
public:
    BoolTarget m_TargetVariable;
    bool m_StoreStringStatus = false;
    TextTarget m_TargetStringVariable;
    // A run with m_StoreStringStatus set stores exactly one of these two texts and repeats it in
    // the log line.
    std::string m_ConnectedText = "Connected";
    std::string m_NotConnectedText = "Not Connected";

    InstructionStoreInternetStatus();
    VIGIL_NODE_INFO("Store Internet Status", "Network/Connection Status",
                    "Stores the current internet connection status as a Boolean. Optionally, stores it as a string "
                    "('Connected'/'Not Connected') into another variable.")
    VIGIL_NODE_KEYWORDS("Network", "Internet", "Connection", "Online", "WiFi", "Mobile Data", "Store", "Variable",
                        "Status", "String")
    void Describe(FieldVisitor& v) override
    {
        v("m_TargetVariable", m_TargetVariable);
        v("m_StoreStringStatus", m_StoreStringStatus);
        v("m_TargetStringVariable", m_TargetStringVariable);
        v("m_ConnectedText", m_ConnectedText);
        v("m_NotConnectedText", m_NotConnectedText);
    }
    // Taking args by value gives the coroutine frame its own copy instead of a reference to the
    // caller's object.
    Task Run(ScriptArgs args) override;
};

class InstructionLogAdConnectionType final : public Cloneable<InstructionLogAdConnectionType, InstructionNode>
{
public:
    // Receives one of three fixed texts, the same one that goes to the log.
    TextTarget setTarget;

    InstructionLogAdConnectionType();
    VIGIL_NODE_INFO("Log Ad Connection Type", "Ads/General/Log Ad Connection Type",
                    "Kullanıcının internet bağlantı tipini loglar veya belirlenen yere yazar")
    void Describe(FieldVisitor& v) override { v("setTarget", setTarget); }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil::game
