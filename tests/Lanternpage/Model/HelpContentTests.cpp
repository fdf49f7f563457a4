// Help content from a manifest in a bundle folder: order, groups, placeholders, synonyms, and the
// manifests and file names that are refused.
#include "Lanternpage/Model/HelpContent.h"
#include "Lanternpage/Model/HelpContentError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lanternpage;

namespace {

// The bundle is a folder inside the temporary root rather than the root itself, so a test can put
// files next to it that exist on disk and still lie outside the bundle.
class Bundle : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
    void SetUp() override { ASSERT_TRUE(QDir(root.path()).mkdir("bundle")); }

    QString folder() const { return root.filePath("bundle"); }
    HelpBundle bundle() const { return HelpBundle(folder()); }

    // An empty folder argument means the bundle. Opening with WriteOnly truncates, so writing the
    // same name again replaces the file, which the tests use to swap manifests. The assertion
    // returns from this helper alone; the calling test goes on.
    void write(const QString& name, const QByteArray& data, const QString& in = QString()) const
    {
        QFile file((in.isEmpty() ? folder() : in) + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(data);
    }

    // Takes the JSON text of the topics array and replaces help-manifest.json with it. The name is
    // passed without its extension, which covers that spelling next to the full file name used
    // elsewhere.
    HelpContent loadTopics(const QByteArray& topics)
    {
        write("help-manifest.json", "{\"topics\": " + topics + "}");
        return HelpContent::fromManifest("help-manifest", bundle());
    }

    QTemporaryDir root;
};

// Has to equal the text the loader puts in place of a missing topic character for character, since
// the tests compare whole strings. The file name appears as the manifest spells it, with no
// extension added.
QString placeholder(const QString& title, const QString& file)
{
    return "# " + title + "\n\n*This help topic could not be loaded.*\n\nThe file **" + file
        + "** is missing from the app bundle. Please report this to the app developer.";
}

} // namespace

TEST_F(Bundle, LoadsTopicsInManifestOrderWithTheirGroupsAndPlaceholders)
{
    write("a.md", "# Alpha\n");
    write("b.md", "# Beta\n");
    write("notes.txt", "plain notes");
    // Mixes what a valid manifest may hold: a null title, an unknown key, a group that is null,
    // empty or absent, a file that does not exist, and the id "a" twice.
    write("help-manifest.json", R"({"windowTitle": null, "extra": 1, "topics": [
        {"id": "a", "title": "Alpha", "markdownFile": "a.md", "group": "X"},
        {"id": "b", "title": "Beta", "markdownFile": "b", "group": null},
        {"id": "c", "title": "Gamma", "markdownFile": "gone.md", "group": "Y"},
        {"id": "d", "title": "Delta", "markdownFile": "notes.txt", "group": "X"},
        {"id": "e", "title": "Epsilon", "markdownFile": "a", "group": ""},
        {"id": "a", "title": "Alpha again", "markdownFile": "a.md"}],
        "synonyms": {"Pin": ["save", "keep"], "sync": []}})");

    const HelpContent content = HelpContent::fromManifest("help-manifest.json", bundle());
    EXPECT_EQ(content.windowTitle, "Help");
    // The closing slash matters: without it, resolving a relative image name against the URL would
    // replace the folder's own name.
    EXPECT_EQ(content.imageBaseURL, QUrl::fromLocalFile(folder() + '/'));
    // All six entries stay, including the one whose file is missing and the one that repeats an
    // id.
    ASSERT_EQ(content.topics.size(), 6);
    EXPECT_EQ(content.topics[1].markdown, "# Beta\n"); // no extension: ".md"
    EXPECT_EQ(content.topics[2].markdown, placeholder("Gamma", "gone.md"));
    EXPECT_EQ(content.topics[3].markdown, "plain notes"); // its own extension, not ".md"
    // The key "Pin" comes back in lower case, and a word with an empty list keeps its entry.
    EXPECT_EQ(content.synonyms, (QHash<QString, QStringList>{{"pin", {"save", "keep"}}, {"sync", {}}}));
    EXPECT_TRUE(loadTopics("[]").synonyms.isEmpty()) << "synonyms are optional";

    // Groups by first appearance; the ungrouped ones apart from the group named "".
    const QList<HelpTopicGroup> groups = content.groups();
    // In manifest order the groups are X, null, Y, X, "" and absent. That gives X with topics 0
    // and 3, the ungrouped with 1 and 5, Y with 2, and "" with 4.
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].name, "X");
    EXPECT_EQ(groups[0].topics, (QList<HelpTopic>{content.topics[0], content.topics[3]}));
    // The ungrouped topics also report an empty name, so groups 1 and 3 can be told apart here by
    // their topics, not by name.
    EXPECT_EQ(groups[1].name, "");
    EXPECT_EQ(groups[1].topics, (QList<HelpTopic>{content.topics[1], content.topics[5]}));
    EXPECT_EQ(groups[2].name, "Y");
    EXPECT_EQ(groups[3].name, "");
    EXPECT_EQ(groups[3].topics, QList<HelpTopic>{content.topics[4]});

    EXPECT_TRUE(loadTopics("[]").isEmpty());
    EXPECT_TRUE(loadTopics("[]").groups().isEmpty());
}

TEST_F(Bundle, AManifestWithABadEntryIsUnreadableAsAWhole)
{
    // Each manifest carries a single flaw, so a case that loads points straight at the check that
    // let it through.
    const std::pair<const char*, QByteArray> cases[] = {
        {"malformed JSON", R"({"topics": [)"},
        {"not an object", R"([])"},
        {"no topics", R"({"windowTitle": "Help"})"},
        {"topics not a list", R"({"topics": {}})"},
        {"topic not an object", R"({"topics": ["a"]})"},
        {"no id", R"({"topics": [{"title": "T", "markdownFile": "t"}]})"},
        {"title a number", R"({"topics": [{"id": "t", "title": 3, "markdownFile": "t"}]})"},
        {"file null", R"({"topics": [{"id": "t", "title": "T", "markdownFile": null}]})"},
        {"group a list", R"({"topics": [{"id": "t", "title": "T", "markdownFile": "t", "group": []}]})"},
        {"title of the window a number", R"({"windowTitle": 1, "topics": []})"},
        {"keys are case-sensitive", R"({"Topics": []})"},
        {"synonyms a list", R"({"topics": [], "synonyms": ["pin"]})"},
        {"synonyms of a word a string", R"({"topics": [], "synonyms": {"pin": "save"}})"},
        {"a synonym a number", R"({"topics": [], "synonyms": {"pin": ["save", 2]}})"},
    };
    for (const auto& [name, manifest] : cases) {
        SCOPED_TRACE(name);
        write("broken.json", manifest);
        try {
            HelpContent::fromManifest("broken", bundle());
            // Reached when nothing was thrown. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << "loaded";
        } catch (const HelpContentError& error) {
            EXPECT_EQ(error.kind(), HelpContentError::Kind::manifestUnreadable);
            // Compares the beginning alone, because the reason after the colon differs from case
            // to case.
            EXPECT_TRUE(error.errorDescription().startsWith("Help manifest 'broken' could not be read: "))
                << error.errorDescription().toStdString();
        }
    }

    try {
        HelpContent::fromManifest("absent.json", bundle());
        ADD_FAILURE() << "loaded";
    } catch (const HelpContentError& error) {
        EXPECT_EQ(error.kind(), HelpContentError::Kind::manifestNotFound);
        EXPECT_EQ(error.errorDescription(), "Help manifest 'absent.json' was not found in the bundle.");
    }
}

TEST_F(Bundle, NamesFromTheManifestNeverReachFilesOutsideTheBundle)
{
    // These files really exist beside the bundle, so a placeholder or a not-found error below
    // shows that the name was refused, not that the file was absent.
    write("secret.md", "outside the bundle", root.path());
    write("secret.json", R"({"topics": []})", root.path());
    ASSERT_TRUE(QDir(folder()).mkdir("sub"));
    // This one lies inside the bundle, yet a name with a folder in it is expected to give the
    // placeholder too.
    write("inner.md", "in a sub-folder", folder() + "/sub");
    // The bytes FF and FE cannot occur in valid UTF-8, so the file is present but does not decode
    // as text.
    write("bad-utf8.md", "\xff\xfe not text");
    // "../secret" covers the case where the default extension would complete the path to an
    // existing file.
    const QStringList names{"../secret.md", "../secret", "sub/inner.md", "..", "/etc/hostname", "..\\secret.md",
                            "bad-utf8.md", ""};
    QByteArray topics = "[";
    for (int i = 0; i < names.size(); ++i) {
        QString escaped = names[i];
        // JSON reads a backslash as an escape, so it is doubled here to arrive as one. The names
        // hold no quotes or control characters, so nothing else needs escaping.
        escaped.replace("\\", "\\\\");
        // The index fills both places marked %2, and the name goes in last, so its text is not
        // searched for further markers.
        topics += QString("%1{\"id\": \"t%2\", \"title\": \"T%2\", \"markdownFile\": \"%3\"}")
                      .arg(i ? "," : "").arg(i).arg(escaped).toUtf8();
    }
    const HelpContent content = loadTopics(topics + "]");
    // A refused name still leaves its topic in the list. The loop below relies on that to pair
    // topics and names by index.
    ASSERT_EQ(content.topics.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(content.topics[i].markdown, placeholder(QString("T%1").arg(i), names[i])) << names[i].toStdString();

    // The last name passes through the existing sub folder and back out, so it would resolve to
    // the real secret.json.
    for (const char* manifest : {"../secret", "../secret.json", "sub/../../secret"}) {
        try {
            HelpContent::fromManifest(manifest, bundle());
            ADD_FAILURE() << manifest;
        } catch (const HelpContentError& error) {
            EXPECT_EQ(error.kind(), HelpContentError::Kind::manifestNotFound) << manifest;
        }
    }
}
