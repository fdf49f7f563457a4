// The keyboard layout read from a real X server, and what reading it leaves behind at quit.
#include "Platform/KeyboardLayout.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

TEST(KeyboardLayoutX11, ReadsTheServersLayout)
{
    const auto layout = platform::KeyboardLayout::current();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->character(0), QStringLiteral("a")); // the US A key of the private server
    EXPECT_EQ(layout->characters(18, true), QStringLiteral("!"));
}

// Under the sanitizers the process is checked for leaks at exit: reading the live layout must
// free what it set up (its change watcher) when the application goes.
TEST(KeyboardLayoutX11, ReadingTheLayoutLeavesNoLeakAtQuit)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KeyboardLayoutX11.ReadsTheServersLayout")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray errors = child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("LeakSanitizer")) << errors.toStdString();
}
