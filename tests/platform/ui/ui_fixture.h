/*
 * Builds the scene the UI tests share, with helpers to fill it and compare results. Members are
 * initialised in declaration order, runtime first, since the canvas references are made from its
 * scene; only then does the constructor body set the screen size. Element hangs named rects below
 * the canvas or a given parent.
 */
#pragma once
// An 800 x 400 screen with an overlay canvas whose object also has a RectTransform.
#include "platform/camera/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace vigil::test
{

struct UiTest : testing::Test
{
    UiTest() { runtime.Service<Screen>().SetSize(800, 400); }

    // A rectangle under `parent` (the canvas when null), set up by `setup`.
    template <typename F>
    RectTransform& Element(const char* name, F setup, SceneObject* parent = nullptr)
    {
        SceneObject& object = runtime.GetScene().CreateObject(name);
        object.SetParent(parent != nullptr ? parent : &canvasObject, false);
        return object.AddConfiguredComponent<RectTransform>(setup);
    }
    // A SceneObject* fits the template's F as well; on an equal match the non-template overload
    // wins, which is what brings a bare parent pointer here.
    RectTransform& Element(const char* name, SceneObject* parent = nullptr)
    {
        return Element(name, [](RectTransform&) {}, parent);
    }

    Runtime runtime{4};
    SceneObject& canvasObject = runtime.GetScene().CreateObject("Canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    RectTransform& canvasRect = canvasObject.AddComponent<RectTransform>();
};

inline void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

inline void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-3f)
{
    SCOPED_TRACE("min");
    ExpectNear(actual.min, expected.min, tolerance);
    SCOPED_TRACE("size");
    ExpectNear(actual.size, expected.size, tolerance);
}

} // namespace vigil::test
