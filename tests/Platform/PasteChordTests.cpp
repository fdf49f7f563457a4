#include "Platform/PasteChord.h"

#include <gtest/gtest.h>

using platform::PasteChord;
using Keys = PasteChord::Keys;

TEST(PasteChord, TerminalsGetTheKeysTheyPasteWith)
{
    // Window classes as the programs set them in WM_CLASS.
    struct Case {
        const char* windowClass;
        PasteChord expected;
    };
    const Case cases[] = {
        {"Gnome-terminal", {Keys::controlShiftV}},
        {"Lxterminal", {Keys::controlShiftV}},
        {"konsole", {Keys::controlShiftV}},
        {"Xfce4-terminal", {Keys::controlShiftV}},
        {"Tilix", {Keys::controlShiftV}},
        {"Terminator", {Keys::controlShiftV}},
        {"Alacritty", {Keys::controlShiftV}},
        {"kitty", {Keys::controlShiftV}},
        {"org.wezfurlong.wezterm", {Keys::controlShiftV}},
        // These paste PRIMARY on Shift+Insert: the item has to be there too.
        {"XTerm", {Keys::shiftInsert, true}},
        {"UXTerm", {Keys::shiftInsert, true}},
        {"URxvt", {Keys::shiftInsert, true}},
        {"st-256color", {Keys::shiftInsert, true}},
        // Everything else pastes with Ctrl+V, also names that merely contain a terminal's.
        {"Gedit", {Keys::controlV}},
        {"Mousepad", {Keys::controlV}},
        {"libreoffice-writer", {Keys::controlV}},
        {"xterm-launcher", {Keys::controlV}},
        {"", {Keys::controlV}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteChord::forWindowClass(QString::fromLatin1(c.windowClass)), c.expected) << c.windowClass;
    EXPECT_EQ(PasteChord::forWindowClass(std::nullopt), PasteChord{}) << "a window without a class";
}
