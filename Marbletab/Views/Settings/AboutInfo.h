#pragma once

#include <QString>

#include <optional>

// The version and build this program was made with, and the line the About tab shows.
struct AboutInfo {
    std::optional<QString> shortVersion;
    std::optional<QString> build;

    // "Version 2.1 (57)", "Version 2.1" without a build, "1.0" without a version.
    QString versionText() const;

    // The values of this build (the project's version and its TOVAN_BUILD number).
    static AboutInfo current();
};
