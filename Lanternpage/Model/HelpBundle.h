#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace lanternpage {

// The folder that holds a help manifest, its topic files and their pictures: a Qt resource folder
// (":/help") or a folder on disk. Only plain file names inside it are ever looked up, so a name
// from a manifest can never reach another file.
class HelpBundle {
public:
    explicit HelpBundle(QString folder);

    const QString& folder() const { return folder_; }
    // The folder as a URL, for resolving pictures named in topics.
    QUrl resourceURL() const;

    // The path of the resource `name`: split at the extension of its last component, an empty
    // extension replaced by `defaultExtension`. None when the name holds "/" or "..", or when
    // no such file exists.
    std::optional<QString> path(const QString& name, const QString& defaultExtension) const;

    // Whether `name` is a plain file name that may be looked up in a bundle.
    static bool isPlainFileName(const QString& name);

private:
    QString folder_;
};

} // namespace lanternpage
