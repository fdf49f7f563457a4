// A small text-field window that tests type and paste into. It reports on stdout:
//   "ready <pid>"     once its window is shown and has focus
//   "text:<text>"     after every change of the field's text
//   "return"          when Return is pressed in the field
//   "caret:x,y,w,h"   the caret rectangle in screen coordinates, after every caret move
//   "copied"          once it has copied the --copy text
//   "second:<text>"   after every change of the second window's field (with --second)
//   "announced"       once it has broadcast a focused state of its own (with --announce-focus)
// Options: --class NAME sets the window class; --title TEXT the window title; --at X,Y where the
// window opens (200,200 by default); --copy TEXT copies TEXT to the clipboard as soon as the window
// has the focus; --second TITLE opens a second top-level window of the same process, shown after
// the first (so it is the newer one) and 200 pixels below it, while the first keeps the focus;
// --announce-focus broadcasts, once ready, a focused state on the accessibility bus from a
// connection of its own, unasked, as toolkits with their own AT-SPI code (GTK 4) do.
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {
void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
// A focused state change, broadcast on the session's accessibility bus as GTK 4 sends one.
bool announceFocus()
{
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
        return false;
    // Kept open: the receiver asks the bus which process the sender is.
    QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().constFirst().toString(),
                                                        QStringLiteral("announcer"));
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/a11y/atspi/accessible/announced"),
                                                     QStringLiteral("org.a11y.atspi.Event.Object"),
                                                     QStringLiteral("StateChanged"));
    signal << QStringLiteral("focused") << 1 << 0 << QVariant::fromValue(QDBusVariant(0)) << QVariantMap();
    return bus.send(signal);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString title = QStringLiteral("Tovan test target");
    QPoint at(200, 200);
    QString copy;
    QString secondTitle;
    const QStringList args = app.arguments();
    const bool announce = args.contains(QLatin1String("--announce-focus"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--class"))
            QCoreApplication::setApplicationName(args[i + 1]);
        else if (args[i] == QLatin1String("--title"))
            title = args[i + 1];
        else if (args[i] == QLatin1String("--at"))
            at = QPoint(args[i + 1].section(u',', 0, 0).toInt(), args[i + 1].section(u',', 1, 1).toInt());
        else if (args[i] == QLatin1String("--copy"))
            copy = args[i + 1];
        else if (args[i] == QLatin1String("--second"))
            secondTitle = args[i + 1];
    }
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(icon));

    QWidget window;
    window.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    field->setAccessibleName(QStringLiteral("target field"));
    layout->addWidget(field);
    window.resize(400, 80);
    window.move(at);
    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) { say(QStringLiteral("text:") + text); });
    QObject::connect(field, &QLineEdit::returnPressed, [] { say(QStringLiteral("return")); });
    QObject::connect(field, &QLineEdit::cursorPositionChanged, [field] {
        const QRect local = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint origin = field->mapToGlobal(local.topLeft());
        say(QStringLiteral("caret:%1,%2,%3,%4").arg(origin.x()).arg(origin.y()).arg(local.width()).arg(local.height()));
    });
    window.show();

    QWidget second;
    if (!secondTitle.isEmpty()) {
        second.setWindowTitle(secondTitle);
        auto* secondLayout = new QVBoxLayout(&second);
        auto* secondField = new QLineEdit(&second);
        secondField->setAccessibleName(QStringLiteral("second field"));
        secondLayout->addWidget(secondField);
        second.resize(400, 80);
        second.move(at + QPoint(0, 200));
        QObject::connect(secondField, &QLineEdit::textChanged,
                         [](const QString& text) { say(QStringLiteral("second:") + text); });
        second.show();
    }
    window.raise();
    window.activateWindow();
    field->setFocus();

    // Ready once the window really has the focus; with a second window, once both are on screen
    // (the test clicks into the one it wants).
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, [&] {
        const auto exposed = [](QWidget& w) { return w.windowHandle() && w.windowHandle()->isExposed(); };
        const bool ready = secondTitle.isEmpty() ? field->hasFocus() && window.isActiveWindow()
                                                 : exposed(window) && exposed(second);
        if (ready) {
            poll->stop();
            say(QStringLiteral("ready %1").arg(::getpid()));
            if (!copy.isEmpty()) {
                QApplication::clipboard()->setText(copy);
                say(QStringLiteral("copied"));
            }
            if (announce && announceFocus())
                say(QStringLiteral("announced"));
        }
    });
    poll->start(20);
    return app.exec();
}
