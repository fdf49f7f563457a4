// Another Qt application copying an image it encodes only when asked, slowly (as photo editors
// do): it owns the clipboard, offers image/png, and takes the given milliseconds to produce it.
//   tovan_test_slow_image MS WIDTH HEIGHT
// It prints "ready" once it owns the clipboard, "served" after each answer, and runs until killed.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

class SlowImage final : public QMimeData {
public:
    SlowImage(int delayMs, QSize size) : delayMs_(delayMs), size_(size) {}

    QStringList formats() const override { return {QStringLiteral("image/png")}; }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type != QLatin1String("image/png"))
            return {};
        QThread::msleep(static_cast<unsigned long>(delayMs_));
        QImage image(size_, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QPainter(&image).fillRect(10, 10, size_.width() / 2, size_.height() / 3, Qt::yellow);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        std::puts("served");
        std::fflush(stdout);
        return png;
    }

private:
    int delayMs_;
    QSize size_;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    QGuiApplication::clipboard()->setMimeData(new SlowImage(args[1].toInt(), QSize(args[2].toInt(), args[3].toInt())));
    // Ready once the window system has confirmed the ownership.
    QTimer::singleShot(0, [] {
        if (QGuiApplication::clipboard()->ownsClipboard()) {
            std::puts("ready");
            std::fflush(stdout);
        }
    });
    return app.exec();
}
