#pragma once

// Screenshots for people to look at, written to <directory>/<name>.png.
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

inline void saveImage(const QImage& image, const QString& directory, const QString& name)
{
    QDir().mkpath(directory);
    const QString path = directory + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

// A widget's picture, saved and returned.
inline QImage saveScreenshot(QWidget& widget, const QString& directory, const QString& name)
{
    const QImage image = widget.grab().toImage();
    saveImage(image, directory, name);
    return image;
}
