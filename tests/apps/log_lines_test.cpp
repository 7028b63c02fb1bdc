#include "apps/vigil/TimelinePrinter.h"

#include <gtest/gtest.h>

#include <string>

namespace vigil::cli
{
namespace
{

// A logged line keeps its bytes in the JSON trace, control characters escaped, and reads as itself
// in the timeline, where control characters are escaped too.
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
    const std::string shown = "[Orv Ads] Ödüllü reklam: İzlendi, şimdi ğüç\\t\"tamam\"\\x01";
    EXPECT_EQ(FormatTimelineLine(entry), "   12.345                     log: info: " + shown);
    entry.object = "Kasa";
    EXPECT_EQ(FormatTimelineLine(entry), "   12.345  Kasa               log: info: " + shown);
}

// Every string of an entry is printed with its control characters escaped, so that no text forges a
// line or drives the terminal; UTF-8 stays as it is, the C1 controls' UTF-8 form excepted.
TEST(LogLines, ControlCharactersOfAnyFieldAreEscapedInTheTimeline)
{
    TraceEntry entry;
    entry.time = 1.5;
    entry.object = "Kapı\n    9.000  Sahte";
    entry.event = "EventX\x1b[2J";
    entry.fields = {{"ad\r", std::string("Gölge\x1b]0;başlık\x07 \x7f \xc2\x9b" "31m \xc2\xa0")}, {"n", 3.0}};
    EXPECT_EQ(FormatTimelineLine(entry), "    1.500  Kapı\\n    9.000  Sahte EventX\\x1b[2J"
                                         "                ad\\r=Gölge\\x1b]0;başlık\\x07 \\x7f \\u009b31m \xc2\xa0 n=3");
}

} // namespace
} // namespace vigil::cli
