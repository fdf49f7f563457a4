// The pasteboard as the desktop's clipboard manager: a program that owns the clipboard and quits
// hands its copy over (SAVE_TARGETS), and the copy stays on the clipboard once the program has
// gone. Bare X clients play the quitting programs, working, hung and slow, and a Qt program plays
// one that quits at once with a large copy.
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

    // Takes every copy that waits; the text of the last one.
    std::optional<QString> takeCopies()
    {
        std::optional<QString> text;
        while (pasteboard.takeNextCopy())
            text = pasteboard.string();
        return text;
    }
};

// What the helpers' large copies hold: numbered lines of ASCII, `size` bytes of them.
QString numberedLines(qsizetype size, const QString& line)
{
    QString text;
    text.reserve(size + 64);
    for (qsizetype number = 0; text.size() < size; ++number)
        text += QStringLiteral("line %1 ").arg(number) + line + u'\n';
    text.truncate(size);
    return text;
}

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

TEST_F(ClipboardManagerSelectionX11, ALargeCopyThatKeepsArrivingIsWaitedForAsItsProgramQuits)
{
    // 48 MB in chunks of 256 KB, one every 40 ms: about 7 s in all, longer than a stalled
    // transfer is waited for while its program quits, though never stalled.
    constexpr qsizetype size = 48'000'000;
    const qint64 before = pasteboard.changeCount();
    auto program = handOver({QStringLiteral("pace"), QString::number(size), QStringLiteral("262144"),
                             QStringLiteral("40"), QStringLiteral("UTF8_STRING")});
    const QString answer = program->waitForLine(QStringLiteral("answered"), 120'000);
    EXPECT_TRUE(answer.startsWith(QStringLiteral("answered saved"))) << answer.toStdString();
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; })) << "the copy never arrived";
    const std::optional<QString> text = takeCopies();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), size);
    EXPECT_TRUE(*text == numberedLines(size, QStringLiteral("of a large copy handed over as its program quits")))
        << "the copy read differs from the copy made";
    pasteboard.releaseReadContents();

    // Once the program has gone, the clipboard still offers all of it.
    ASSERT_TRUE(waitUntil([&] { return program->process().state() == QProcess::NotRunning; }));
    ASSERT_TRUE(waitUntil([] { return clipboardOwner() == OwnerKind::us; })) << "not offered again";
    QByteArray out;
    ASSERT_TRUE(xclipRead(QStringLiteral("UTF8_STRING"), &out));
    EXPECT_EQ(out.size(), size);
}

TEST_F(ClipboardManagerSelectionX11, AQtProgramThatQuitsAtOnceHandsOverNoMoreThanOneRequestOfText)
{
    // While it quits, Qt serves a copy only in one piece, at most the X server's largest request
    // (16 MB on a default server): of a larger copy whose transfer it stopped serving, nothing is
    // kept, neither cut nor whole, and the stalled transfer is given up within its wait.
    const QString line = QStringLiteral("of a large copy made right before quitting");
    const struct {
        qsizetype size;
        bool kept;
    } cases[] = {{12'000'000, true}, {30'000'000, false}, {60'000'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const qint64 before = pasteboard.changeCount();
        Helper program(QStringLiteral(TOVAN_TEST_COPY_AND_QUIT), {QStringLiteral("large-text"), QString::number(c.size)});
        ASSERT_FALSE(program.waitForLine(QStringLiteral("copied")).isEmpty()) << "it never copied";
        ASSERT_TRUE(waitUntil([&] { return program.process().state() == QProcess::NotRunning; }, 60'000));
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; })) << "the copy was never looked at";
        const std::optional<QString> text = takeCopies();
        pasteboard.releaseReadContents();
        if (c.kept) {
            ASSERT_TRUE(text);
            EXPECT_TRUE(*text == numberedLines(c.size, line)) << "the copy read differs from the copy made";
            EXPECT_TRUE(waitUntil([] { return clipboardOwner() == OwnerKind::us; })) << "not offered again";
        } else {
            EXPECT_FALSE(text.has_value()) << "a cut text of " << text->size() << " characters";
            EXPECT_EQ(clipboardOwner(), OwnerKind::none);
        }
    }
}
