#include "Marbletab/Services/DemoMode/DemoImage.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <vector>

namespace {

// One horizontal and one vertical box-blur pass of the alpha channel (the shadow is one colour).
void boxBlurAlpha(QImage& image, int radius)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line;
    auto blurLine = [&](int length, auto alphaAt) {
        line.assign(size_t(length), 0);
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = *alphaAt(i);
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += line[size_t(std::clamp(i, 0, length - 1))];
        for (int i = 0; i < length; ++i) {
            *alphaAt(i) = uchar(sum / (2 * radius + 1));
            sum += line[size_t(std::min(i + radius + 1, length - 1))] - line[size_t(std::max(i - radius, 0))];
        }
    };
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        blurLine(w, [row](int x) { return row + 4 * x + 3; });
    }
    for (int x = 0; x < w; ++x)
        blurLine(h, [&image, x](int y) { return image.scanLine(y) + 4 * x + 3; });
}

// A blurred black copy of `shape`, at alpha `opacity`: three box passes approximate a Gaussian.
QImage softShadow(const QPainterPath& shape, const QSize& size, double blur, double opacity)
{
    QImage shadow(size, QImage::Format_RGBA8888);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(255 * opacity)));
        painter.drawPath(shape);
    }
    const int radius = std::max(1, int(blur / 3));
    for (int pass = 0; pass < 3; ++pass)
        boxBlurAlpha(shadow, radius);
    return shadow;
}

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

} // namespace

namespace DemoImage {

std::optional<QByteArray> sampleScreenshotPNG(int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);

    const double W = width;
    const double H = height;
    const double inset = 0.1 * W;
    const QRectF window(inset, inset, W - 2 * inset, H - 2 * inset);
    QPainterPath windowShape;
    windowShape.setFillRule(Qt::WindingFill);
    windowShape.addRoundedRect(window, 12, 12);

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // The gradient runs from the first colour at the top edge to the second at the bottom.
    QLinearGradient background(QPointF(0, 0), QPointF(0, H));
    background.setColorAt(0, QColor(59, 130, 246));
    background.setColorAt(1, QColor(99, 102, 241));
    painter.fillRect(QRectF(0, 0, W, H), background);
    // The window is centred vertically, so its shape is the same with y up or down; the shadow
    // falls 6 px down.
    painter.drawImage(QPointF(0, 6), softShadow(windowShape, image.size(), 16, 0.25));

    // The rest is laid out with y growing upwards from the bottom-left corner.
    painter.translate(0, H);
    painter.scale(1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(0.99, 0.99, 1.0));
    painter.drawPath(windowShape);

    // The title bar's buttons as this desktop's windows draw them: minimise, maximise and close at
    // the right end, plain grey marks.
    const double mark = 0.012 * W; // half a button's width
    const double titleY = window.bottom() - 0.55 * inset; // bottom() is the top edge with y up
    QPen markPen(rgb(0.42, 0.45, 0.52), std::max(1.0, 0.004 * W), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    painter.setPen(markPen);
    painter.setBrush(Qt::NoBrush);
    const double closeX = window.right() - 0.5 * inset;
    const double maximiseX = closeX - 3 * mark;
    const double minimiseX = maximiseX - 3 * mark;
    painter.drawLine(QPointF(minimiseX - mark, titleY - mark), QPointF(minimiseX + mark, titleY - mark));
    painter.drawRect(QRectF(maximiseX - mark, titleY - mark, 2 * mark, 2 * mark));
    painter.drawLine(QPointF(closeX - mark, titleY - mark), QPointF(closeX + mark, titleY + mark));
    painter.drawLine(QPointF(closeX - mark, titleY + mark), QPointF(closeX + mark, titleY - mark));
    painter.setPen(Qt::NoPen);

    const double x = window.left() + 0.5 * inset;
    const double gap = 0.06 * H;
    const double barHeight = 0.035 * H;
    double top = titleY - mark - 1.3 * gap;
    painter.setBrush(rgb(0.85, 0.88, 0.95));
    for (double fraction : {0.80, 0.65, 0.72, 0.45}) {
        QPainterPath bar;
        bar.setFillRule(Qt::WindingFill);
        bar.addRoundedRect(QRectF(x, top - barHeight, (window.width() - inset) * fraction, barHeight),
                           barHeight / 2, barHeight / 2);
        painter.drawPath(bar);
        top -= gap + barHeight;
    }
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace DemoImage
