// The pasteboard as the desktop's clipboard manager: a program that owns the clipboard and quits
// hands its copy over (SAVE_TARGETS), and the copy stays on the clipboard once the program has
// gone. Bare X clients play the quitting programs, working, hung and slow.
#include "Platform/Pasteboard.h"
#include "X11TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using platform::Pasteboard;
using namespace x11test;

namespace {

class ClipboardManagerSelectionX11 : public ::testing::Test {
protected:
    Pasteboard& pasteboard = Pasteboard::general();

    // A program that owns the clipboard with what `arguments` serve and hands its copy over: at
    // once, or when told through its input.
    static std::unique_ptr<Helper> handOver(const QStringList& arguments, bool whenTold = false)
    {
        const QString flag = whenTold ? QStringLiteral("--hand-over-on-input") : QStringLiteral("--hand-over");
        return std::make_unique<Helper>(QStringLiteral(TOVAN_TEST_XCLIENT), QStringList{flag} + arguments);
    }
};

} // namespace

TEST_F(ClipboardManagerSelectionX11, AHandedOverCopyIsCountedOnceAndOfferedAgainOnceItsProgramHasGone)
{
    ASSERT_EQ(selectionOwnerPid("CLIPBOARD_MANAGER"), QCoreApplication::applicationPid());
    const QString text = QStringLiteral("UTF8_STRING=handed over ✓");
    const QString html = QStringLiteral("text/html=<b>handed over</b>");
    struct Case {
        const char* name;
        QStringList program;
        bool takenFirst; // capture took the copy and let its contents go before the program asked
        bool kept;
    };
    const Case cases[] = {
        {"asks at once", {QStringLiteral("serve-clipboard"), text, html}, false, true},
        {"asks after capture took the copy", {QStringLiteral("serve-clipboard"), text, html}, true, true},
        // Nothing of a concealed copy is read, so there is nothing to keep.
        {"concealed",
         {QStringLiteral("serve-clipboard"), text, QStringLiteral("org.nspasteboard.ConcealedType=1")},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = pasteboard.changeCount();
        auto program = handOver(c.program, c.takenFirst);
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; })) << "the copy never arrived";
        if (c.takenFirst) {
            while (pasteboard.takeNextCopy())
                pasteboard.releaseReadContents();
            program->write("now\n");
        }
        const QString answer = program->waitForLine(QStringLiteral("answered"));
        EXPECT_TRUE(answer.startsWith(c.kept ? QStringLiteral("answered saved") : QStringLiteral("answered refused")))
            << answer.toStdString() << " " << program->allLines().join(u'|').toStdString();
        ASSERT_TRUE(waitUntil([&] { return program->process().state() == QProcess::NotRunning; }));

        if (c.kept) {
            ASSERT_TRUE(waitUntil([] { return clipboardOwner() == OwnerKind::us; })) << "not offered again";
            QByteArray out;
            ASSERT_TRUE(xclipRead(QStringLiteral("UTF8_STRING"), &out));
            EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("handed over ✓"));
            ASSERT_TRUE(xclipRead(QStringLiteral("text/html"), &out));
            EXPECT_EQ(out, QByteArray("<b>handed over</b>"));
        } else {
            letTimePass(500);
            EXPECT_EQ(clipboardOwner(), OwnerKind::none);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(pasteboard.changeCount(), before + 1) << "one copy, counted once: offering it again is no new state";
    }
}

TEST_F(ClipboardManagerSelectionX11, AHungOrSlowProgramIsAnsweredByTheDeadlineWhileTheMainThreadGoesOn)
{
    const struct {
        const char* name;
        QStringList program;
    } cases[] = {
        {"never answers", {QStringLiteral("hang-clipboard"), QStringLiteral("UTF8_STRING=never")}},
        // One byte every 100 ms, without end: a read that would take the whole 60 s of one copy.
        {"answers slowly", {QStringLiteral("trickle"), QStringLiteral("UTF8_STRING=slowly")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Helper> program;
        const auto answered = [&] { return !program->lastLine(QStringLiteral("answered")).isEmpty(); };
        program = handOver(c.program);
        // The main thread reads the program's lines: it reads that the program asked before the
        // answer comes, so it went on while the hand-over waited.
        ASSERT_TRUE(waitUntil([&] { return !program->lastLine(QStringLiteral("asked")).isEmpty(); }))
            << program->allLines().join(u'|').toStdString();
        EXPECT_FALSE(answered()) << "the main thread was held until the answer";
        ASSERT_TRUE(waitUntil(answered)) << "no answer: " << program->allLines().join(u'|').toStdString();
        const QStringList answer = program->lastLine(QStringLiteral("answered")).split(u' ');
        ASSERT_EQ(answer.size(), 3);
        EXPECT_EQ(answer[1], QStringLiteral("refused"));
        // The hand-over's deadline is 4 s; the margin is for a loaded machine.
        EXPECT_LT(answer[2].toInt(), 15000);
    }
}
