/*
 * These tests drive the paste services against live windows on an X11 display. Helper processes
 * act as targets and report what reaches them as lines such as "text:one" or "return", and the
 * tests wait for those lines instead of trusting the returned outcome alone. The fixture switches
 * accessibility on before each test and off afterwards, and its targets are brought to the front
 * because a paste is aimed at the frontmost application. Clipboard, keyboard focus and the
 * accessibility state are shared, so the order of steps matters and two tests can't share a
 * display at the same time.
 */
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/AutoPasteService.h"
#include "Marbletab/Services/CaretLocator.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/PasteFeedbackPresenter.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Views/PasteQueue/PasteQueueHUD.h"
#include "Platform/Pasteboard.h"
#include "Platform/UserDefaults.h"
#include "Platform/Workspace.h"
#include "X11TestSupport.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Refusal = AutoPasteService::Refusal;
using Outcome = AutoPasteService::Outcome;
using platform::Workspace;
using namespace x11test;

namespace {

// A failed ASSERT leaves only this helper, not the calling test. The failure is recorded, but the
// test goes on with its next step.
void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // This is also false when the program can't be started. The exit code means something only
    // once the process has finished, hence the order of the two checks.
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << program.toStdString();
}

QProcessEnvironment accessibleEnvironment()
{
    // Starting from the system environment keeps the display and session bus settings, without
    // which the target would not share this test's desktop.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt then brings up its accessibility bridge even when no assistive technology is running.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

bool isFrontmost(qint64 pid)
{
    // The workspace is asked afresh on each call, so this can serve as a polling condition. With
    // nothing in front the optional is empty and the answer is false.
    const auto front = Workspace::shared().frontmostApplication();
    return front && front->pid == pid;
}

platform::RunningApp runningApp(qint64 pid)
{
    const auto app = Workspace::shared().runningApplication(pid);
    // ASSERT can't be used in a function that returns a value. An unknown pid is recorded as a
    // failure and the caller continues with a default RunningApp.
    EXPECT_TRUE(app.has_value());
    return app.value_or(platform::RunningApp{});
}

void writeText(const QString& text)
{
    platform::PasteboardContent content;
    content.text = text;
    ASSERT_TRUE(platform::Pasteboard::general().write(content));
}

// What the user would read for a queue refusal: the heads-up banner, shown in the toast too.
QString toastText(PasteFeedbackPresenter& toast, Refusal refusal)
{
    // The text is read back from the presenter's label, so the comparison covers both the banner's
    // wording and its way through the toast.
    toast.show(PasteQueueHUD::bannerText(refusal), true);
    return toast.messageField()->text();
}

class PasteX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is missing";
        setAccessibilityEnabled(true); // "trusted"
    }
    void TearDown() override { setAccessibilityEnabled(false); }

    // Starts a target and returns once its process is frontmost, which also takes the front away
    // from any earlier target. On a timeout the failure is recorded and the helper is returned all
    // the same. The caller owns it.
    std::unique_ptr<Helper> frontTarget(const QString& windowClass,
                                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        auto target = startTarget(windowClass, environment);
        const qint64 pid = target->pid();
        EXPECT_TRUE(waitUntil([&] { return isFrontmost(pid); })) << "the target never became frontmost";
        return target;
    }
};

} // namespace

TEST_F(PasteX11, AWrittenItemIsPastedIntoTheFrontmostTarget)
{
    auto target = frontTarget(QStringLiteral("PasteTarget"));
    // A history item, put on the clipboard by the clipboard manager's writer.
    const auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("hello from the clipboard"),
                                                      ContentType::text);
    bool written = false;
    ClipboardManager::shared().write(item, [&written](ClipboardManager::WriteResult result) {
        written = result == ClipboardManager::WriteResult::written;
    });
    // Checked without waiting: the callback must already have run when write() returns.
    ASSERT_TRUE(written) << "a text is written at once";
    EXPECT_EQ(AutoPasteService::paste(std::optional(runningApp(target->pid()))), Outcome::posted());
    EXPECT_FALSE(target->waitForLine(QStringLiteral("text:hello from the clipboard")).isEmpty());

    // The overlay's road: another window is in front; the target is re-activated first.
    auto other = frontTarget(QStringLiteral("OtherTarget"));
    // The target's field still holds the first text, so this one is appended. The leading space
    // gives "hello from the clipboard again".
    writeText(QStringLiteral(" again"));
    // Stays empty until the callback reports, which tells "no answer yet" from any real outcome.
    std::optional<Outcome> outcome;
    AutoPasteService::paste(std::optional(runningApp(target->pid())), [] { return true; },
                            [&](Outcome o) { outcome = o; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, Outcome::posted());
    EXPECT_FALSE(target->waitForLine(QStringLiteral("text:hello from the clipboard again")).isEmpty());
    // Asked only after the text has arrived in the right window. Earlier, the absence of the line
    // would prove nothing.
    EXPECT_FALSE(other->sawLine(QStringLiteral("text: again")));
}

TEST_F(PasteX11, AQueueOfThreeFragmentsPastesInOrderWithAndWithoutReturn)
{
    QTemporaryDir dir;
    // Settings go to a file in the temporary directory, away from the user's own. Both passes of
    // the loop share it, so each pass sets the send option explicitly.
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    for (const bool sendAfterEach : {false, true}) {
        // A new target per pass starts with an empty field, which the accumulated texts below rely
        // on.
        auto target = frontTarget(QStringLiteral("QueueTarget"));
        PasteQueueManager queue(PasteQueueManager::Dependencies::live(), defaults);
        auto source = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("one, two, three"),
                                                      ContentType::text);
        // Splitting at the comma alone would leave " two" and " three". The expected "onetwo" has
        // no blank, so the pieces must arrive trimmed.
        queue.splitAndEnqueue(source, QStringLiteral(","), true);
        queue.setSendAfterEach(sendAfterEach);
        ASSERT_EQ(queue.pending().size(), 3);
        QString expected;
        for (const QString fragment : {"one", "two", "three"}) {
            ASSERT_TRUE(queue.emitNext()) << fragment.toStdString() << " " << sendAfterEach;
            // The target reports its whole field, not the latest paste: "one", then "onetwo", then
            // "onetwothree".
            expected += fragment;
            EXPECT_FALSE(target->waitForLine(QStringLiteral("text:") + expected).isEmpty()) << expected.toStdString();
            // The text can arrive while the queue is still busy with the fragment, for instance
            // with the return that follows it. The next emitNext() must find the queue idle.
            ASSERT_TRUE(waitUntil([&] { return !queue.isEmitting(); }));
        }
        EXPECT_FALSE(queue.isActive()) << "closed after the last fragment";
        const QStringList lines = target->allLines();
        // Other reports, such as caret positions, are dropped and the order is kept. Comparing the
        // full list also catches a doubled paste or a misplaced return.
        QStringList events;
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("text:")) || line == QLatin1String("return"))
                events << line;
        if (sendAfterEach)
            EXPECT_EQ(events, (QStringList{"text:one", "return", "text:onetwo", "return", "text:onetwothree", "return"}));
        else
            EXPECT_EQ(events, (QStringList{"text:one", "text:onetwo", "text:onetwothree"}));
    }
}

TEST_F(PasteX11, EveryRefusalThatCanHappenHere)
{
    PasteFeedbackPresenter toast;
    const QString blocked = QStringLiteral("Paste blocked. Click your target app, then ▶.");
    auto target = frontTarget(QStringLiteral("RefusalTarget"));
    // Taken while the target runs, because the last case still needs this value after the process
    // has been killed.
    const platform::RunningApp app = runningApp(target->pid());
    // This text stays on the clipboard through all the refusals. A paste that slipped through
    // would show up as "text:never", which the last line of the test looks for.
    writeText(QStringLiteral("never"));

    // Not trusted: the accessibility bus is switched off.
    setAccessibilityEnabled(false);
    EXPECT_EQ(AutoPasteService::paste(std::optional(app)), Outcome::refused(Refusal::axNotTrusted));
    auto queued = AutoPasteService::pasteTargeted(AutoPasteService::Dependencies::live());
    ASSERT_TRUE(queued.refusal());
    EXPECT_EQ(*queued.refusal(), Refusal::axNotTrusted);
    EXPECT_EQ(toastText(toast, *queued.refusal()), blocked);
    // Trust is restored so that the refusals below can come only from their own cause.
    setAccessibilityEnabled(true);

    // Secure input: another client holds the keyboard.
    {
        auto grabber = startXClient({QStringLiteral("grab-keyboard")});
        EXPECT_EQ(AutoPasteService::paste(std::optional(app)), Outcome::refused(Refusal::secureInputEnabled));
        EXPECT_EQ(AutoPasteService::pressReturn(AutoPasteService::Target::from(app), AutoPasteService::Dependencies::live()),
                  Refusal::secureInputEnabled);
    }

    // Target changed: another application came to the front.
    auto other = frontTarget(QStringLiteral("Intruder"));
    // This form of paste() refuses when another application is in front, unlike the callback form,
    // which re-activates its target first.
    EXPECT_EQ(AutoPasteService::paste(std::optional(app)), Outcome::refused(Refusal::targetChanged));
    EXPECT_EQ(toastText(toast, Refusal::targetChanged), blocked);

    // Pasting into itself: this program's own window is in front.
    QLineEdit own;
    own.setWindowTitle(QStringLiteral("Tovan itself"));
    own.show();
    own.activateWindow();
    ASSERT_TRUE(waitUntil([] { return isFrontmost(Workspace::ownPid()); }));
    // No expected application is passed here, so the refusal rests on what is in front: this
    // process.
    queued = AutoPasteService::pasteTargeted(AutoPasteService::Dependencies::live());
    ASSERT_TRUE(queued.refusal());
    EXPECT_EQ(*queued.refusal(), Refusal::wouldPasteIntoSelf);
    EXPECT_EQ(toastText(toast, Refusal::wouldPasteIntoSelf),
              QStringLiteral("Can’t paste into Tovan. Click your target app, then ▶."));
    own.close();

    // No frontmost application: the target has quit.
    other->kill();
    target->kill();
    // Both helpers and the own window have to be gone by now. With the other target still in
    // front, the answer would be targetChanged, as above.
    EXPECT_EQ(AutoPasteService::paste(std::optional(app)), Outcome::refused(Refusal::noFrontmostApp));
    EXPECT_EQ(AutoPasteService::paste(std::optional<platform::RunningApp>()), Outcome::refused(Refusal::noFrontmostApp));
    EXPECT_EQ(toastText(toast, Refusal::noFrontmostApp), blocked);
    EXPECT_FALSE(target->sawLine(QStringLiteral("text:never")));
}

TEST_F(PasteX11, TerminalsReceiveTheTextAndNoControlByte)
{
    // Real terminals, each running `cat` on a raw tty into a file: every byte the paste keys
    // produce lands there as it is (Ctrl+V would arrive as ^V).
    struct Terminal {
        QString program;
        QStringList arguments; // the command comes after these
        bool joinCommand;      // LXTerminal takes the command as one string
    };
    const Terminal terminals[] = {
        {QStringLiteral("xterm"), {QStringLiteral("-e")}, false},                               // Shift+Insert, PRIMARY
        {QStringLiteral("lxterminal"), {QStringLiteral("--no-remote"), QStringLiteral("-e")}, true}, // Ctrl+Shift+V
    };
    for (const Terminal& terminal : terminals) {
        SCOPED_TRACE(terminal.program.toStdString());
        QTemporaryDir dir;
        const QString received = dir.filePath(QStringLiteral("received"));
        // The order matters: the tty is made raw before the redirection creates the file, so the
        // file's existence shows that bytes will arrive untranslated and without echo.
        const QString script = QStringLiteral("stty raw -echo; exec cat > '%1'").arg(received);
        QStringList arguments = terminal.arguments;
        if (terminal.joinCommand)
            arguments << QStringLiteral("sh -c \"%1\"").arg(script);
        else
            arguments << QStringLiteral("sh") << QStringLiteral("-c") << script;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(terminal.program, arguments);
        ASSERT_TRUE(process.waitForStarted()) << "not installed: scripts/install-deps.sh";
        // The front window must belong to the very process started here, which is why LXTerminal
        // runs with --no-remote and can't hand its window to an instance already running.
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(received) && isFrontmost(process.processId()); }))
            << "the terminal never came up in front, ready to read";

        const QString text = QStringLiteral("echo pasted from %1").arg(terminal.program);
        const auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), text, ContentType::text);
        bool written = false;
        ClipboardManager::shared().write(
            item, [&written](ClipboardManager::WriteResult result) { written = result == ClipboardManager::WriteResult::written; });
        ASSERT_TRUE(written) << "a text is written at once";
        EXPECT_EQ(AutoPasteService::paste(std::optional(runningApp(process.processId()))), Outcome::posted());

        QByteArray bytes;
        EXPECT_TRUE(waitUntil([&] {
            QFile file(received);
            bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            // Bytes are compared with a count of UTF-16 units, which works because the text is
            // plain ASCII: 22 for xterm. A file that can't be opened counts as empty and polling
            // goes on.
            return bytes.size() >= text.size();
        })) << bytes.toStdString();
        EXPECT_EQ(QString::fromUtf8(bytes), text) << "no control byte before, in or after the text";
        process.kill();
        process.waitForFinished();
    }
}

TEST_F(PasteX11, CaretLocatorFindsTheCaretNotTheMouse)
{
    auto target = frontTarget(QStringLiteral("CaretTarget"), accessibleEnvironment());
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                    QStringLiteral("where is the caret")});
    ASSERT_FALSE(target->waitForLine(QStringLiteral("text:where is the caret")).isEmpty());
    // The pointer is parked far from the field, so that a caret position can be told from the
    // mouse fallback.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("700")});
    letTimePass(200);
    // "caret:" is six characters long, so "caret:120,80,1,18" leaves four numbers. A missing line
    // splits into a single empty entry and stops at the size check, before any indexing.
    const QStringList caret = target->lastLine(QStringLiteral("caret:")).mid(6).split(u',');
    ASSERT_EQ(caret.size(), 4);
    const QRect field(caret[0].toInt(), caret[1].toInt(), caret[2].toInt(), caret[3].toInt());

    // The accessibility tree can lag the first keystrokes a little.
    QRectF anchor;
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The target counts y downwards from the top, the locator upwards from the bottom. On a screen
    // 800 high, a caret centred at 200 is expected at 600.
    const double expectedY = screenHeight - field.center().y();
    EXPECT_TRUE(waitUntil([&] {
        anchor = CaretLocator::currentAnchorRect();
        // The mouse fallback has zero height, so polling continues until a real caret rectangle
        // comes. The last one read stays in anchor for the checks below.
        return anchor.height() > 0;
    })) << "no caret anchor came";
    std::printf("caret anchor %g,%g %gx%g; the field's caret at %d,%d (top-left space)\n", anchor.x(), anchor.y(),
                anchor.width(), anchor.height(), field.x(), field.y());
    EXPECT_GT(anchor.height(), 5) << "the mouse fallback has no height";
    // The accessibility bridge and the field's own caret rectangle differ by a few pixels.
    EXPECT_NEAR(anchor.x(), field.center().x(), 6);
    EXPECT_NEAR(anchor.center().y(), expectedY, 6);
    EXPECT_GT(std::abs(anchor.x() - 1000), 100) << "not the mouse";

    // The focused window's frame holds the caret.
    const auto frame = CaretLocator::focusedWindowRect();
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(frame->contains(anchor.center()));

    // With accessibility off, the mouse stands in.
    setAccessibilityEnabled(false);
    // The fallback is the pointer as an empty rectangle, with y flipped in the same way: 700 from
    // the top of an 800 high screen becomes 100.
    EXPECT_EQ(CaretLocator::currentAnchorRect(), QRectF(1000, screenHeight - 700, 0, 0));
}
