#pragma once
// Reads the text of a level file into JSON in one pass, in time linear in its size. Comments are
// allowed. A key that appears twice in one object is refused (a JSON parser would quietly keep one
// of the two), and so is a number beyond the range of a double.
#include "platform/level/ReadContext.h"

#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

struct LevelJsonProblem
{
    std::string message;           // "line 3, column 2: syntax error while ...", "the key "x" appears twice"
    std::vector<std::string> path; // pointer segments of the object with the duplicate key; else empty
};

// False with the problem when the text is not a valid level JSON; `root` then holds what was read
// before the problem (an object's name read before a duplicate key still names it in the message).
bool ParseLevelJson(std::string_view text, LevelJson& root, LevelJsonProblem& problem);

} // namespace vigil
