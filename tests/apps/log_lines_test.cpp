#include "apps/vigil/TimelinePrinter.h"

#include <gtest/gtest.h>

#include <string>

namespace vigil::cli
{
namespace
{

// A logged line keeps its bytes in the JSON trace, control characters escaped, and reads as itself
// in the timeline.
TEST(LogLines, PassIntoTheTraceByteForByteAndReadPlainlyInTheTimeline)
{
    TraceEntry entry;
    entry.time = 12.345;
    entry.frame = 741;
    entry.event = "Log";
    const std::string text = "[Orv Ads] Ödüllü reklam: İzlendi, şimdi ğüç\t\"tamam\"\x01";
    entry.fields = {{"level", std::string("info")}, {"text", text}};
    EXPECT_EQ(FormatJsonLine(entry),
              "{\"t\":12.345,\"frame\":741,\"object\":\"\",\"event\":\"Log\",\"level\":\"info\","
              "\"text\":\"[Orv Ads] Ödüllü reklam: İzlendi, şimdi ğüç\\t\\\"tamam\\\"\\u0001\"}");
    EXPECT_EQ(FormatTimelineLine(entry), "   12.345                     log: info: " + text);
    entry.object = "Kasa";
    EXPECT_EQ(FormatTimelineLine(entry), "   12.345  Kasa               log: info: " + text);
}

} // namespace
} // namespace vigil::cli
