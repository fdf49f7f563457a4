#pragma once

#include "Lanternpage/Model/HelpBundle.h"
#include "Lanternpage/Model/HelpTopic.h"
#include "Lanternpage/Model/HelpTopicGroup.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace lanternpage {

// Everything a help window shows: the topics in manifest order, the window's title, the folder
// that relative picture names in topics are resolved against, and the words a search also looks
// for when the reader types one the topics do not use. A plain value.
struct HelpContent {
    QList<HelpTopic> topics;
    QString windowTitle;
    std::optional<QUrl> imageBaseURL;
    // A search for a key (lower case) also finds each of its words ("pin" finds "save").
    QHash<QString, QStringList> synonyms;

    bool isEmpty() const { return topics.isEmpty(); }
    // Sidebar sections in the order each group first appears; ungrouped topics form their own
    // section (named "") that never merges with a group, not even one named "".
    QList<HelpTopicGroup> groups() const;

    // Reads the JSON manifest `manifest` ("json" when it has no extension) and every topic file
    // it lists from `bundle`; its optional "synonyms" object maps a word to the list of words a
    // search for it also finds. Throws HelpContentError for a missing or unreadable manifest; a
    // missing topic file only gets the placeholder text.
    static HelpContent fromManifest(const QString& manifest, const HelpBundle& bundle);
    // The topic file's text, or a placeholder page naming the file as the manifest wrote it.
    static QString loadMarkdown(const QString& name, const HelpBundle& bundle, const QString& title);
};

// The groups of any topic list, as HelpContent::groups() makes them.
QList<HelpTopicGroup> groupTopics(const QList<HelpTopic>& topics);

} // namespace lanternpage
