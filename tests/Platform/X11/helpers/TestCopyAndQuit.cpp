// A Qt application that quits right after copying, as a user's program may: once its window has the
// focus it copies, says "copied", and quits 10 ms later. Qt hands the copy to the desktop's
// clipboard manager as it quits. Its window class is its program name (Qt's default).
//   tovan_test_copy_and_quit text TEXT
//   tovan_test_copy_and_quit large-text BYTES    that many bytes of numbered ASCII lines
//   tovan_test_copy_and_quit image WIDTH HEIGHT
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cstdio>

namespace {

QString numberedLines(qsizetype size)
{
    QString text;
    text.reserve(size + 64);
    for (qsizetype line = 0; text.size() < size; ++line)
        text += QStringLiteral("line %1 of a large copy made right before quitting\n").arg(line);
    text.truncate(size);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool image = args.value(1) == QLatin1String("image");
    if (args.size() < (image ? 4 : 3))
        return 2;
    const QString text = args[1] == QLatin1String("large-text") ? numberedLines(args[2].toLongLong()) : args[2];

    QLabel window(QStringLiteral("Copying…"));
    window.resize(300, 80);
    window.show();
    window.activateWindow();
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (!window.isActiveWindow())
            return;
        poll->stop();
        if (image) {
            QImage picture(args[2].toInt(), args[3].toInt(), QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            QPainter(&picture).fillRect(4, 4, picture.width() / 2, picture.height() / 2, Qt::white);
            QApplication::clipboard()->setImage(picture);
        } else {
            QApplication::clipboard()->setText(text);
        }
        std::puts("copied");
        std::fflush(stdout);
        QTimer::singleShot(10, &app, &QCoreApplication::quit);
    });
    poll->start(20);
    return app.exec();
}
