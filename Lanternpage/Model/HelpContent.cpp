/*
 * Loads a JSON manifest and its topic files into one HelpContent value, and sorts topics into
 * groups. Loading takes two passes: the manifest is checked and read in full while each topic's
 * markdown field holds a file name, then each name is replaced by that file's text. The helpers
 * report a bad manifest with std::runtime_error, which fromManifest() turns into HelpContentError.
 * A topic file that cannot be read gives a placeholder page instead of an error.
 */
#include "Lanternpage/Model/HelpContent.h"

#include "Lanternpage/Model/HelpContentError.h"

#include <QFile>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

namespace lanternpage {

namespace {

using json = nlohmann::json;

// A required string member; anything else makes the manifest unreadable.
QString requiredString(const json& object, const char* key, const QString& where)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw std::runtime_error(QStringLiteral("%1 has no \"%2\"").arg(where, QLatin1String(key)).toStdString());
    if (!it->is_string())
        throw std::runtime_error(QStringLiteral("\"%2\" of %1 is not a string").arg(where, QLatin1String(key)).toStdString());
    return QString::fromStdString(it->get<std::string>());
}

// An optional string member: absent and null both give none.
std::optional<QString> optionalString(const json& object, const char* key, const QString& where)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // A member that is present but not a string, such as a number, still fails here instead of
    // counting as absent.
    return requiredString(object, key, where);
}

// The optional "synonyms" object: each member an array of strings, keyed in lower case.
QHash<QString, QStringList> synonymsOf(const json& document)
{
    QHash<QString, QStringList> synonyms;
    const auto it = document.find("synonyms");
    if (it == document.end() || it->is_null())
        return synonyms;
    if (!it->is_object())
        throw std::runtime_error("\"synonyms\" is not an object");
    for (const auto& [word, alternatives] : it->items()) {
        // HelpViewModel::searchTerms() looks words up by the trimmed, lower-case query, so the
        // keys must have that form too.
        const QString key = QString::fromStdString(word).trimmed().toLower();
        if (!alternatives.is_array())
            throw std::runtime_error(QStringLiteral("the synonyms of \"%1\" are not an array").arg(key).toStdString());
        // Members that differ only in case or outer blanks, such as "Pin" and "pin ", share one
        // key; appending to the existing list joins their words instead of replacing the earlier
        // ones.
        QStringList& list = synonyms[key];
        for (const json& alternative : alternatives) {
            if (!alternative.is_string())
                throw std::runtime_error(QStringLiteral("a synonym of \"%1\" is not a string").arg(key).toStdString());
            list.append(QString::fromStdString(alternative.get<std::string>()));
        }
    }
    return synonyms;
}

} // namespace

QList<HelpTopicGroup> groupTopics(const QList<HelpTopic>& topics)
{
    // Keyed by the optional group name, so "no group" stays apart from a group named "".
    QList<std::optional<QString>> keys;
    // Runs parallel to keys: members[i] holds the topics of keys[i], so both must grow together.
    QList<QList<HelpTopic>> members;
    for (const HelpTopic& topic : topics) {
        // Topics grouped A, B, A give A with its two topics first and then B; a hash would lose
        // this order of first appearance.
        qsizetype index = keys.indexOf(topic.group);
        if (index < 0) {
            keys.append(topic.group);
            members.append(QList<HelpTopic>());
            index = keys.size() - 1;
        }
        members[index].append(topic);
    }
    // Ungrouped topics and a group named "" both end up with an empty name here, but remain
    // separate entries.
    QList<HelpTopicGroup> groups;
    for (qsizetype i = 0; i < keys.size(); ++i)
        groups.append({keys[i].value_or(QString()), members[i]});
    return groups;
}

QList<HelpTopicGroup> HelpContent::groups() const
{
    return groupTopics(topics);
}

HelpContent HelpContent::fromManifest(const QString& manifest, const HelpBundle& bundle)
{
    const std::optional<QString> path = bundle.path(manifest, QStringLiteral("json"));
    if (!path)
        throw HelpContentError::manifestNotFound(manifest);
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw HelpContentError::manifestUnreadable(manifest, file.errorString());
    const QByteArray data = file.readAll();

    HelpContent content;
    // Syntax errors from json::parse derive from std::exception, as do the errors thrown by hand
    // below, so one handler turns them all into manifestUnreadable and keeps their message.
    try {
        const json document = json::parse(data.constBegin(), data.constEnd());
        if (!document.is_object())
            throw std::runtime_error("the manifest is not a JSON object");
        content.windowTitle = optionalString(document, "windowTitle", QStringLiteral("the manifest"))
                                  .value_or(QStringLiteral("Help"));
        const auto topics = document.find("topics");
        if (topics == document.end())
            throw std::runtime_error("the manifest has no \"topics\"");
        if (!topics->is_array())
            throw std::runtime_error("\"topics\" is not an array");
        for (size_t i = 0; i < topics->size(); ++i) {
            const json& entry = (*topics)[i];
            // The index counts from 0: the second entry is reported as "topic 1".
            const QString where = QStringLiteral("topic %1").arg(i);
            if (!entry.is_object())
                throw std::runtime_error(QString(where + QStringLiteral(" is not an object")).toStdString());
            HelpTopic topic;
            topic.id = requiredString(entry, "id", where);
            topic.title = requiredString(entry, "title", where);
            topic.markdown = requiredString(entry, "markdownFile", where); // the file name, for now
            topic.group = optionalString(entry, "group", where);
            content.topics.append(std::move(topic));
        }
        content.synonyms = synonymsOf(document);
    } catch (const std::exception& error) {
        throw HelpContentError::manifestUnreadable(manifest, QString::fromUtf8(error.what()));
    }
    // Runs only once the whole manifest has been accepted, so no topic file is opened for a
    // manifest that fails. The markdown field is both argument and target, which works because it
    // is assigned after loadMarkdown() has returned.
    for (HelpTopic& topic : content.topics)
        topic.markdown = loadMarkdown(topic.markdown, bundle, topic.title);
    content.imageBaseURL = bundle.resourceURL();
    return content;
}

QString HelpContent::loadMarkdown(const QString& name, const HelpBundle& bundle, const QString& title)
{
    if (const std::optional<QString> path = bundle.path(name, QStringLiteral("md"))) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly)) {
            // Stateless makes a multi-byte sequence cut off at the end of the file count as an
            // error instead of waiting for more input.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // Decoding happens as the result is converted to QString, so hasError() can only be
            // asked after this line.
            const QString text = utf8(file.readAll());
            if (!utf8.hasError())
                return text;
        }
    }
    // A refused name, an absent file, a failed open and invalid UTF-8 all end here. The page is
    // Markdown itself, so it is shown and searched like any other topic.
    return QStringLiteral("# ") + title + QStringLiteral("\n\n*This help topic could not be loaded.*\n\nThe file **")
        + name + QStringLiteral("** is missing from the app bundle. Please report this to the app developer.");
}

} // namespace lanternpage
