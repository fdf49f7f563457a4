#pragma once

#include <QByteArray>

#include <optional>

namespace platform {
class Pasteboard;
}

// The rtf and html forms of the copy the clipboard shows, each kept only within `cap`.
struct CopiedRichForms {
    static constexpr qint64 cap = 2'000'000;

    std::optional<QByteArray> rtf;
    std::optional<QByteArray> html;

    static CopiedRichForms read(platform::Pasteboard& pasteboard);
};
