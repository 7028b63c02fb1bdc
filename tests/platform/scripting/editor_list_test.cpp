/*
 * Checks the defaults and overrides of editor list items, then how a SceneCallback keeps its
 * listeners. An item's fields are read through Describe, whose recorder notes names, types and
 * addresses. The listeners append to one shared log, so its order and length show which of them
 * ran on each Invoke.
 */
#include "platform/scripting/EditorList.h"
#include "platform/scripting/SceneCallback.h"
#include "support/FieldRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

using testing_support::FieldRecorder;

struct Alarm final : EditorListItem
{
    Rgba Color() const override { return Rgba::Red(); }
    std::string Title() const override { return "Sound the alarm"; }
};

TEST(EditorList, ItemDefaultsFieldsAndOverrides)
{
    EditorListItem plain;
    EXPECT_TRUE(plain.IsEnabled);
    EXPECT_FALSE(plain.Breakpoint);
    EXPECT_EQ(plain.Color(), Rgba::White());
    EXPECT_EQ(plain.Title(), "Item");

    Alarm alarm;
    const EditorListItem& item = alarm;
    EXPECT_EQ(item.Color(), Rgba::Red());
    EXPECT_EQ(item.Title(), "Sound the alarm");

    FieldRecorder recorder;
    alarm.Describe(recorder);
    ASSERT_EQ(recorder.Names(), (std::vector<std::string>{"IsEnabled", "Breakpoint"}));
    // Equal addresses show that Describe hands out the item's own members and not copies of them.
    EXPECT_EQ(recorder.fields[0].address, &alarm.IsEnabled);
    EXPECT_EQ(recorder.fields[1].address, &alarm.Breakpoint);
    EXPECT_EQ(recorder.fields[1].type, FieldTypeOf<bool>());

    const EditorList empty;
    EXPECT_EQ(empty.Length(), 0u);
}

TEST(SceneCallback, InvokesListenersAndCopiesStartEmpty)
{
    SceneCallback callback;
    std::vector<std::string> log;
    // Declared before Add and captured by reference, because the id is known just after Add
    // returns, when the lambda already exists.
    EventConnection once = 0;
    once = callback.Add(
        [&]
        {
            log.push_back("once");
            callback.Remove(once);
        });
    const EventConnection always = callback.Add([&] { log.push_back("always"); });
    callback.Invoke();
    callback.Invoke();
    // "once" removes itself during the first Invoke without making that Invoke skip "always"; the
    // second Invoke finds "always" alone.
    EXPECT_EQ(log, (std::vector<std::string>{"once", "always", "always"}));

    SceneCallback copy = callback;
    EXPECT_FALSE(copy.HasListeners());
    copy.Invoke();
    EXPECT_EQ(log.size(), 3u);
    copy = callback;
    EXPECT_FALSE(copy.HasListeners());

    EXPECT_TRUE(callback.Remove(always));
    EXPECT_FALSE(callback.Remove(always));
    EXPECT_FALSE(callback.HasListeners());
    callback.Invoke();
    EXPECT_EQ(log.size(), 3u);
}

} // namespace
} // namespace vigil
