#pragma once

// Writes a widget's picture to <directory>/<name>.png, for people to look at, and returns it.
#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

inline QImage saveScreenshot(QWidget& widget, const QString& directory, const QString& name)
{
    QDir().mkpath(directory);
    const QString path = directory + QLatin1Char('/') + name + QStringLiteral(".png");
    const QImage image = widget.grab().toImage();
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return image;
}
