#pragma once
// How an instruction ends with an error. An instruction calls FailInstruction (in its Run coroutine or
// in a plain function it calls); the error travels like an exception: an instruction awaiting the
// failed one's Task ends with the same error, the sequence running it stops there and names the node
// it ran, and whoever started the run logs it once ("<Title> on <Object>: <message>") and carries on.
// A ScriptTrigger ends such a run as it ends any other and may run again.
#include <exception>
#include <string>
#include <utility>

namespace vigil
{

struct ScriptError : std::exception
{
    std::string message;
    // The failing node's title; empty until the sequence that ran the node fills it in. For a nested
    // instruction it is the title of the instruction the sequence lists, the line a designer sees.
    std::string title;

    explicit ScriptError(std::string message_, std::string title_ = {})
        : message(std::move(message_)), title(std::move(title_))
    {
    }
    const char* what() const noexcept override { return message.c_str(); }
};

// Ends the running instruction with an error.
[[noreturn]] void FailInstruction(std::string message);

} // namespace vigil
