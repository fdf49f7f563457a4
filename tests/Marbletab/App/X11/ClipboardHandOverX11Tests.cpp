// Programs that quit right after copying, with the real tovan binary as the desktop's clipboard
// manager: a Qt program and a GTK program copy a text or an image and quit within 10 ms; the copy
// is in the history, credited to its program, and after they are gone the next paste in another
// program (Ctrl+V in a text field, a GTK program asking for the picture) still gets it. A desktop's
// own clipboard manager that is there first is left alone, and its role taken once it quits.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace desktop;
using namespace x11test;

namespace {

std::shared_ptr<ClipboardItem> newestItem()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    const auto items = container.mainContext().fetch(platform::FetchDescriptor<ClipboardItem>{});
    const auto newest = std::max_element(items.begin(), items.end(),
                                         [](const auto& a, const auto& b) { return a->timestamp() < b->timestamp(); });
    return newest == items.end() ? nullptr : *newest;
}

class ClipboardHandOver : public AppOnTheDesktop {
protected:
    void SetUp() override
    {
        removeStoreAndSettings();
        platform::UserDefaults(platform::Paths::settingsFile()).set(QStringLiteral("hasCompletedWelcome"), true);
    }

    // Runs a program that copies and quits; returns once it has gone.
    static ::testing::AssertionResult copyAndQuit(const QString& program, const QStringList& arguments)
    {
        Helper helper(program, arguments);
        if (helper.waitForLine(QStringLiteral("copied")).isEmpty())
            return ::testing::AssertionFailure() << "it never copied";
        if (!waitUntil([&] { return helper.process().state() == QProcess::NotRunning; }))
            return ::testing::AssertionFailure() << "it never quit";
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST_F(ClipboardHandOver, CopiesOfProgramsThatQuitAtOnceAreKeptAndStillPaste)
{
    launch();
    ASSERT_TRUE(waitUntil([&] { return selectionOwnerPid("CLIPBOARD_MANAGER") == tovan_->pid(); })) << log();
    auto target = startTarget(QStringLiteral("HandOverTarget"));

    const QString qt = QStringLiteral(TOVAN_TEST_COPY_AND_QUIT);
    const QString gtk = QStringLiteral(TOVAN_TEST_GTK_COPY);
    const QString qtText = QStringLiteral("Qt notes, kept ✓");
    const QString gtkText = QStringLiteral("GTK notes, kept ✓");
    const QString handOver = QStringLiteral("hand-over");
    const struct {
        const char* name;
        QString program;
        QStringList arguments;
        QString item;   // as the history shows it
        QString source; // the program's window class
        QString pasted; // what the next paste in another program gets
    } cases[] = {
        {"Qt text", qt, {QStringLiteral("text"), qtText}, qtText, QStringLiteral("copy-and-quit"),
         QStringLiteral("text:") + qtText},
        {"Qt image", qt, {QStringLiteral("image"), QStringLiteral("120"), QStringLiteral("80")},
         QStringLiteral("[Image 120x80]"), QStringLiteral("copy-and-quit"), QStringLiteral("image:120x80")},
        {"GTK text", gtk, {handOver, QStringLiteral("text"), gtkText}, gtkText, QStringLiteral("Gtk-notes"),
         QStringLiteral("text:") + gtkText},
        {"GTK image", gtk, {handOver, QStringLiteral("image"), QStringLiteral("90"), QStringLiteral("60")},
         QStringLiteral("[Image 90x60]"), QStringLiteral("Gtk-notes"), QStringLiteral("image:90x60")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = historyCount();
        ASSERT_TRUE(copyAndQuit(c.program, c.arguments));
        ASSERT_TRUE(waitUntil([&] { return historyCount() == before + 1; })) << log();
        const auto item = newestItem();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->content(), c.item);
        EXPECT_EQ(item->sourceApp(), c.source);

        // The program is gone; Tovan holds its copy on the clipboard.
        ASSERT_TRUE(waitUntil([&] { return selectionOwnerPid("CLIPBOARD") == tovan_->pid(); })) << log();
        if (c.pasted.startsWith(QLatin1String("text:"))) {
            ASSERT_TRUE(activate(target->pid()));
            ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target->pid(); }));
            ASSERT_TRUE(key(QStringLiteral("ctrl+a ctrl+v")));
            EXPECT_TRUE(waitUntil([&] { return target->lastLine(QStringLiteral("text:")) == c.pasted; }))
                << target->lastLine(QStringLiteral("text:")).toStdString();
        } else {
            Helper probe(QStringLiteral(TOVAN_TEST_PASTE_PROBE), {QStringLiteral("gtk"), QStringLiteral("image")},
                         QProcessEnvironment::systemEnvironment(), true);
            EXPECT_EQ(probe.waitForLine(QString()), c.pasted);
        }
        EXPECT_EQ(historyCount(), before + 1) << "kept on the clipboard, not copied again";
    }

    // Quitting gives the role up before Qt hands Tovan's own clipboard over: no wait for itself.
    tovan_->terminate();
    ASSERT_TRUE(tovan_->waitForExit()) << log();
    EXPECT_FALSE(tovan_->log().contains(QStringLiteral("clipboard manager in a reasonable time"))) << log();
    EXPECT_EQ(selectionOwnerPid("CLIPBOARD_MANAGER"), 0);
}

TEST_F(ClipboardHandOver, ADesktopsOwnClipboardManagerIsLeftAloneAndItsRoleTakenOnceItQuits)
{
    auto daemon = startXClient({QStringLiteral("clipboard-manager")});
    launch();
    EXPECT_EQ(tovan_->count(QStringLiteral("another clipboard manager keeps the copies of programs that quit")), 1)
        << log();
    EXPECT_EQ(selectionOwnerPid("CLIPBOARD_MANAGER"), daemon->pid());

    // A program that quits hands its copy to the desktop's manager, which Tovan does not answer for.
    ASSERT_TRUE(copyAndQuit(QStringLiteral(TOVAN_TEST_COPY_AND_QUIT),
                            {QStringLiteral("text"), QStringLiteral("for the daemon")}));
    EXPECT_FALSE(daemon->waitForLine(QStringLiteral("save-targets")).isEmpty());
    letTimePass(500);
    EXPECT_FALSE(daemon->sawLine(QStringLiteral("lost")));
    EXPECT_EQ(selectionOwnerPid("CLIPBOARD_MANAGER"), daemon->pid());
    EXPECT_NE(selectionOwnerPid("CLIPBOARD"), tovan_->pid());
    EXPECT_FALSE(tovan_->log().contains(QStringLiteral("copy of a program that quits"))) << log();

    // The desktop's manager quits: Tovan takes the role at once, not at its next launch, and says
    // so once; the next program that copies and quits hands its copy to Tovan.
    daemon->kill();
    ASSERT_TRUE(waitUntil([&] { return selectionOwnerPid("CLIPBOARD_MANAGER") == tovan_->pid(); })) << log();
    const QString tookOver = QStringLiteral("the other clipboard manager has gone");
    EXPECT_TRUE(tovan_->waitForLog(tookOver)) << log();
    const QString text = QStringLiteral("after the daemon");
    ASSERT_TRUE(copyAndQuit(QStringLiteral(TOVAN_TEST_COPY_AND_QUIT), {QStringLiteral("text"), text}));
    ASSERT_TRUE(waitUntil([&] {
        const auto item = newestItem();
        return item && item->content() == text;
    })) << log();
    ASSERT_TRUE(waitUntil([&] { return selectionOwnerPid("CLIPBOARD") == tovan_->pid(); })) << log();
    QByteArray pasted;
    ASSERT_TRUE(xclipRead(QStringLiteral("UTF8_STRING"), &pasted));
    EXPECT_EQ(QString::fromUtf8(pasted), text);
    EXPECT_EQ(tovan_->count(tookOver), 1) << log();
}
