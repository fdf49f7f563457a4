#pragma once

#include "Platform/KeyboardLayout.h"

#include <gtest/gtest.h>

// Runs each test on a keyboard layout compiled from its XKB name, and restores the live one.
class LayoutFixture : public ::testing::Test {
protected:
    void TearDown() override { platform::KeyboardLayout::setCurrent(nullptr); }

    static void useLayout(const char* name)
    {
        auto layout = platform::KeyboardLayout::fromNames(QString::fromLatin1(name));
        ASSERT_TRUE(layout) << "xkbcommon could not compile layout " << name;
        platform::KeyboardLayout::setCurrent(layout);
    }
};
