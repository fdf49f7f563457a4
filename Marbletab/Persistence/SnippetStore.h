#pragma once

#include "Marbletab/Models/Snippet.h"
#include "Marbletab/Persistence/LibraryContext.h"

#include <QObject>

#include <memory>
#include <stdexcept>
#include <vector>

// The stored snippets, oldest first, as the context's live objects; seeds and mends the built-in
// ones. Every change saves at once through the save path. Main thread only.
class SnippetStore : public QObject {
    Q_OBJECT

public:
    // `save` with a snippet that is no longer the live stored object.
    class SnippetSaveError : public std::runtime_error {
    public:
        enum class Code { staleSnippet };
        SnippetSaveError() : std::runtime_error("staleSnippet") {}
        Code code() const { return Code::staleSnippet; }
    };

    // Reads the list at once.
    explicit SnippetStore(LibraryContext library, QObject* parent = nullptr);

    const std::vector<std::shared_ptr<Snippet>>& snippets() const { return snippets_; } // createdAt ↑
    // A failed fetch publishes an empty list and returns false.
    bool refresh();

    // Stores edited values into `existing` (or inserts `snippet` when there is none). Throws
    // SnippetSaveError for a stale `existing`; on a failed save restores what it changed and
    // rethrows. Never reports the failure.
    void save(const std::shared_ptr<Snippet>& snippet, const std::shared_ptr<Snippet>& existing);
    std::shared_ptr<Snippet> use(const std::shared_ptr<Snippet>& snippet);
    void add(const std::shared_ptr<Snippet>& snippet);
    void remove(const std::shared_ptr<Snippet>& snippet);
    void toggleFavorite(const std::shared_ptr<Snippet>& snippet);

    // A library that could be read and holds no snippet gets the built-in ones; one that holds
    // some has its built-ins mended (see mendBuiltInPlaceholders).
    void seedBuiltIns();

Q_SIGNALS:
    // The list was replaced, or what its snippets show changed and was saved.
    void listChanged();
    // A field of a listed snippet changed and was saved.
    void edited();

private:
    static void applyEditedFields(const Snippet& source, Snippet& target);
    // Gives the built-in snippets of an earlier version, stored with an empty placeholder list
    // though their text has markers, the list their text makes. Only a snippet whose name and
    // text are still exactly a built-in's is touched.
    void mendBuiltInPlaceholders();

    LibraryContext library_;
    std::vector<std::shared_ptr<Snippet>> snippets_;
    // Whether the last fetch succeeded: an unreadable list is never taken for an empty one, so a
    // read error does not seed the built-ins a second time.
    bool readable_ = false;
};
