#pragma once

#include "Marbletab/Models/Snippet.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The values typed into the fill sheet for one snippet's placeholders, and the text they make.
// One value per distinct name of the snippet's stored list, all empty at first. Every marker is
// filled in one pass over the snippet's text, so a value that itself holds a marker is copied as
// typed, and the text between markers is copied unchanged.
class PlaceholderFill {
public:
    explicit PlaceholderFill(const Snippet& snippet);

    // The snippet's stored list: one field per entry, repeats included.
    const QStringList& fields() const { return fields_; }
    QString value(const QString& name) const;
    void setValue(const QString& name, const QString& value);

    // Every value has been given something (spaces count).
    bool canCopy() const;
    // The content with every listed marker replaced by its value; other markers stay.
    QString filledText() const;

    // "{{" + name + "}}", the name exactly as stored.
    static QString marker(const QString& name);

private:
    QString content_;
    QStringList fields_;
    std::vector<std::pair<QString, QString>> values_;
};
