#include "Platform/Accessibility.h"
#include "Platform/Workspace.h"
#include "X11TestSupport.h"
#include "support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QObject>

#include <gtest/gtest.h>

#include <csignal>

using platform::Accessibility;
using platform::AccessibleElement;
using platform::TextRange;
using platform::Workspace;
using namespace x11test;

namespace {

void xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0);
}

QRect parseCaret(const QString& line)
{
    const QStringList parts = line.mid(QStringLiteral("caret:").size()).split(u',');
    return parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()) : QRect();
}

QProcessEnvironment accessibleEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

// The state changes every application on the accessibility bus broadcasts, counted by state name.
class StateChangeWatch : public QObject {
    Q_OBJECT
public:
    StateChangeWatch()
    {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        QDBusConnection bus = QDBusConnection::connectToBus(reply.arguments().constFirst().toString(), kName);
        watching_ = bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage)));
    }
    ~StateChangeWatch() override { QDBusConnection::disconnectFromBus(kName); }

    bool watching() const { return watching_; }
    int count(const QString& state) const { return counts_.value(state); }

private Q_SLOTS:
    void stateChanged(const QDBusMessage& message)
    {
        if (!message.arguments().isEmpty())
            ++counts_[message.arguments().constFirst().toString()];
    }

private:
    static inline const QString kName = QStringLiteral("tests-state-change-watch");
    bool watching_ = false;
    QHash<QString, int> counts_;
};

class AccessibilityX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is missing";
    }
    // Later tests in the shared session start with accessibility off, as a fresh desktop does.
    void TearDown() override { setAccessibilityEnabled(false); }
    Accessibility& a11y = Accessibility::shared();
};

} // namespace

TEST_F(AccessibilityX11, TrustFollowsTheAccessibilityBusSwitch)
{
    setAccessibilityEnabled(false);
    EXPECT_FALSE(a11y.isTrusted());
    setAccessibilityEnabled(true);
    EXPECT_TRUE(a11y.isTrusted());
}

TEST_F(AccessibilityX11, CaretAndSelectionOfTheFocusedFieldInScreenCoordinates)
{
    setAccessibilityEnabled(true);
    auto target = startTarget(QStringLiteral("CaretTarget"), accessibleEnvironment());
    const qint64 pid = target->pid();
    ASSERT_TRUE(waitUntil([&] { return Workspace::shared().frontmostApplication().value_or(platform::RunningApp{}).pid == pid; }));

    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("hello world")});
    ASSERT_FALSE(target->waitForLine(QStringLiteral("text:hello world")).isEmpty());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")}); // far from the caret
    letTimePass(200);
    const QRect expected = parseCaret(target->lastLine(QStringLiteral("caret:")));
    ASSERT_FALSE(expected.isNull());

    AccessibleElement app;
    ASSERT_TRUE(waitUntil([&] { return !(app = a11y.application(pid)).isNull(); }))
        << "the target never appeared on the accessibility bus";
    const AccessibleElement field = a11y.focusedDescendant(app);
    ASSERT_FALSE(field.isNull());
    EXPECT_TRUE(a11y.role(field).has_value());

    const auto range = a11y.selectedTextRange(field);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(*range, (TextRange{11, 11}));
    const auto caret = a11y.boundsForRange(field, *range);
    ASSERT_TRUE(caret.has_value());
    std::printf("caret from AT-SPI: %g,%g %gx%g; from the field: %d,%d %dx%d\n", caret->x(), caret->y(),
                caret->width(), caret->height(), expected.x(), expected.y(), expected.width(), expected.height());
    EXPECT_NEAR(caret->x(), expected.center().x(), 4);
    EXPECT_NEAR(caret->center().y(), expected.center().y(), 4);
    EXPECT_GT(caret->height(), 5);
    EXPECT_GT(caret->x(), 100) << "not the mouse position";

    // The focused window's frame holds the caret.
    const AccessibleElement window = a11y.activeWindow(app);
    ASSERT_FALSE(window.isNull());
    const auto frame = a11y.extents(window);
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(frame->contains(caret->center()));

    // A selection gives its range and a rectangle over the selected text.
    xdotool({QStringLiteral("key"), QStringLiteral("shift+Home")});
    ASSERT_TRUE(waitUntil([&] { return a11y.selectedTextRange(field) == TextRange{0, 11}; }));
    const auto selection = a11y.boundsForRange(field, TextRange{0, 11});
    ASSERT_TRUE(selection.has_value());
    EXPECT_GT(selection->width(), 20);
    EXPECT_LE(selection->right(), caret->x() + 2);

    // Focus events name the focused element of an application started while we listen. On a busy
    // machine a freshly started application now and then reports no focus at all, not even when
    // focused again; a second one does.
    std::unique_ptr<Helper> other;
    const auto focusReported = [&] { return other && !a11y.lastFocusedElement(other->pid()).isNull(); };
    for (int attempt = 0; attempt < 2 && !focusReported(); ++attempt) {
        other = startTarget(QStringLiteral("OtherTarget"), accessibleEnvironment());
        waitUntil(focusReported, 10000);
    }
    ASSERT_TRUE(focusReported());
    EXPECT_EQ(a11y.selectedTextRange(a11y.lastFocusedElement(other->pid())), (TextRange{0, 0}));
    EXPECT_TRUE(a11y.lastFocusedElement(pid).isNull()) << "only the newest focus event counts";
}

// Listening for focus must not make every application broadcast each widget it shows or hides
// (Qt's bridge sends all state changes to anyone who listens for one of them): with the
// accessibility bus on, that cost every Qt program, this one's overlay included, a message per
// widget at each showing. Focus changes are still heard, asked for or broadcast unasked.
TEST_F(AccessibilityX11, ListeningForFocusAsksApplicationsForFocusAlone)
{
    setAccessibilityEnabled(true);
    StateChangeWatch watch;
    ASSERT_TRUE(watch.watching());
    a11y.lastFocusedElement(0); // listens from now on
    auto target = startTarget(QStringLiteral("FocusOnlyTarget"), accessibleEnvironment());
    const qint64 pid = target->pid();
    // The field's context menu takes the focus and gives it back: both are reported, and the menu
    // shows and hides.
    const auto fieldFocused = [&] {
        const AccessibleElement focused = a11y.lastFocusedElement(pid);
        return !focused.isNull() && a11y.selectedTextRange(focused).has_value();
    };
    bool reported = false;
    for (int attempt = 0; attempt < 3 && !reported; ++attempt) {
        xdotool({QStringLiteral("key"), QStringLiteral("Menu")});
        waitUntil([&] { return !fieldFocused(); }, 2000);
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        reported = waitUntil(fieldFocused, 5000);
    }
    ASSERT_TRUE(reported) << "no focus event named the target's field";

    // A toolkit that broadcasts its focused states unasked (GTK 4) is heard too: here a program
    // whose own bridge is off (the bus was off when it started) announces one.
    setAccessibilityEnabled(false);
    Helper announcer(QStringLiteral(TOVAN_TEST_TARGET),
                     {QStringLiteral("--class"), QStringLiteral("Announcer"), QStringLiteral("--announce-focus")});
    ASSERT_FALSE(announcer.waitForLine(QStringLiteral("announced")).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !a11y.lastFocusedElement(announcer.pid()).isNull(); }))
        << "a focused state broadcast unasked was not heard";

    EXPECT_EQ(watch.count(QStringLiteral("showing")), 0) << "the target's widgets' showing was broadcast";
}

TEST_F(AccessibilityX11, AHungApplicationCostsOneShortTimeout)
{
    setAccessibilityEnabled(true);
    auto target = startTarget(QStringLiteral("HungTarget"), accessibleEnvironment());
    const qint64 pid = target->pid();
    AccessibleElement app;
    ASSERT_TRUE(waitUntil([&] { return !(app = a11y.application(pid)).isNull(); }));
    const AccessibleElement field = a11y.focusedDescendant(app);
    ASSERT_FALSE(field.isNull());

    // A call that times out marks the application as not answering, which the log says: the first
    // one does, and the calls after it must not go out to wait in turn. How long the lookup takes
    // is a figure for bench/ (CaretLookupBench).
    testsupport::LogCapture log("com.marbletab.app.Accessibility");
    ::kill(pid_t(pid), SIGSTOP);
    // What a caret lookup asks, one after another.
    const AccessibleElement focused = a11y.focusedDescendant(app);
    const auto range = a11y.selectedTextRange(field);
    const auto bounds = a11y.boundsForRange(field, TextRange{0, 0});
    const auto frame = a11y.extents(a11y.activeWindow(app));
    ::kill(pid_t(pid), SIGCONT);
    EXPECT_FALSE(range || bounds || frame);
    EXPECT_EQ(log.lines.filter(QStringLiteral("does not answer")).size(), 1) << "the calls after the first waited too:\n"
                                                                             << log.lines.join(u'\n').toStdString();
}

#include "AccessibilityX11Tests.moc"
