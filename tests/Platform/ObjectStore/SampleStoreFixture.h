#pragma once

#include "Platform/ObjectStore/SubstringIndex.h"
#include "tests/Platform/ObjectStore/TestModels.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// A search index over the sample records' titles.
inline platform::SubstringIndex::Definition sampleTitleIndex()
{
    platform::SubstringIndex::Definition definition;
    definition.entity = &SampleRecord::entity();
    definition.sourceFields = quint64(1) << SampleRecord::Fields::title.index;
    definition.text = [](const platform::PersistentModel& model) { return static_cast<const SampleRecord&>(model).title(); };
    definition.textLength = [](const platform::PersistentModel& model) {
        return static_cast<const SampleRecord&>(model).title().size();
    };
    return definition;
}

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A temporary folder with a store path in it, and helpers to open containers on it.
class StoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("test.store")); }

    static platform::Schema schema() { return platform::Schema::of<SampleRecord, SampleNote>({1, 0, 0}); }

    std::unique_ptr<platform::ModelContainer> open(platform::ModelContainerOptions options = {})
    {
        auto container = std::make_unique<platform::ModelContainer>(schema(), path(), options);
        container->mainContext().setAutosaveEnabled(false);
        return container;
    }

    // Every saved record of the store at path(), read through a fresh container.
    QList<QString> savedTitles()
    {
        auto container = open();
        QList<QString> titles;
        for (const auto& record : container->mainContext().fetch<SampleRecord>({.sortBy = {{SampleRecord::Fields::title}}}))
            titles.append(record->title());
        return titles;
    }

    static std::shared_ptr<SampleRecord> record(const QString& title)
    {
        auto record = std::make_shared<SampleRecord>();
        record->setTitle(title);
        return record;
    }

    // Defined with the fetch tests, which use it.
    std::pair<std::unique_ptr<platform::ModelContainer>, std::unique_ptr<platform::ModelContainer>> savedAndPendingStores();

    QTemporaryDir dir;
    QTemporaryDir otherDir;
};
