#pragma once
// A runtime driven frame by frame, the HTTP lines of its trace, and a record of each callback: its
// result, the frame it ran in, its thread and whether it ran inside the main-thread queue's drain.
#include "platform/net/HttpClient.h"
#include "platform/net/HttpService.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "support/TraceLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vigil::test
{

inline constexpr double FRAME = 1.0 / 60.0;

inline const char* FailureText(HttpResult::Failure f)
{
    switch (f)
    {
    case HttpResult::Failure::None: return "None";
    case HttpResult::Failure::ConnectionError: return "ConnectionError";
    case HttpResult::Failure::ProtocolError: return "ProtocolError";
    case HttpResult::Failure::DataProcessingError: return "DataProcessingError";
    }
    return "?";
}

struct Answered
{
    HttpResult result;
    std::uint64_t frame = 0;
    double time = 0.0; // unscaled
    std::thread::id thread;
    bool draining = false;
};

class NetTest : public ::testing::Test
{
protected:
    NetTest() : runtime(3)
    {
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            if (e.event.rfind("Http", 0) == 0 || e.event == "Timeline")
                trace.push_back(TraceLine(e) + " @" + std::to_string(e.frame));
        });
    }

    // A callback that records its call into answers[slot] (calls past the first are counted too).
    std::function<void(const HttpResult&)> Into(std::size_t slot)
    {
        if (answers.size() <= slot)
        {
            answers.resize(slot + 1);
            calls.resize(slot + 1, 0);
        }
        return [this, slot](const HttpResult& r) {
            ++calls[slot];
            answers[slot] = {r, runtime.GetTime().GetFrameCount(), runtime.GetTime().GetUnscaledTime(),
                             std::this_thread::get_id(), runtime.GetMainThread().IsDraining()};
        };
    }
    bool Called(std::size_t slot) const { return slot < calls.size() && calls[slot] > 0; }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runtime.Advance(FRAME);
    }
    // Advances frame by frame until `done` holds or `maxFrames` have passed; with `pause`, waits
    // that long on the wall clock between frames (for a server on another thread). Returns whether
    // `done` held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600,
                  std::chrono::milliseconds pause = std::chrono::milliseconds(0))
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (done())
                return true;
            runtime.Advance(FRAME);
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
        }
        return done();
    }

    HttpService& Service() { return runtime.Service<HttpService>(); }

    Runtime runtime;
    std::vector<Answered> answers;
    std::vector<int> calls;
    std::vector<std::string> trace;
};

} // namespace vigil::test
