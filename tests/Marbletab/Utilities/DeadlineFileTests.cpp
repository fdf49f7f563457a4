// A copied file read against a deadline: only a regular file opens, it reads whole while its
// budget lasts, and once the budget is spent (its time up, or given up by whoever waits) the
// next read fails, says why and lets the file go.
#include "Marbletab/Utilities/DeadlineFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;

TEST(DeadlineFile, OnlyARegularFileOpens)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    for (const QString& path : {pipe, link, dir.path(), dir.filePath(QStringLiteral("missing"))}) {
        RegularFile::Probe probe;
        EXPECT_EQ(DeadlineFile::open(path, DeadlineFile::Budget(10s), &probe), nullptr) << path.toStdString();
        EXPECT_FALSE(probe.isRegular);
    }
}

TEST(DeadlineFile, ReadsWholeWhileTheBudgetLastsAndStopsOnceItIsSpent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    const QByteArray bytes(3 * 1024 * 1024 + 17, 'x');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    {
        auto file = DeadlineFile::open(path, DeadlineFile::Budget(60s));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->size(), bytes.size());
        EXPECT_EQ(file->readAll(), bytes);
        EXPECT_FALSE(file->ranOutOfTime());
    }
    // Given up by whoever waits, part way through.
    {
        DeadlineFile::Budget budget(60s);
        auto file = DeadlineFile::open(path, budget);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->read(1000).size(), 1000);
        budget.abandon();
        EXPECT_TRUE(file->read(1000).isEmpty());
        EXPECT_TRUE(file->ranOutOfTime());
    }
    // Its time up before the first read.
    {
        auto file = DeadlineFile::open(path, DeadlineFile::Budget(0s));
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->readAll().isEmpty());
        EXPECT_TRUE(file->ranOutOfTime());
    }
}

TEST(DeadlineFile, ReadWholeGivesTheWholeFileWithinItsCapAndBudgetOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    const QByteArray bytes(600 * 1024 + 3, 'y');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const qint64 size = bytes.size();
    struct Case {
        const char* name;
        qint64 cap;
        DeadlineFile::Clock::duration allowed;
        bool read;
        bool late;
    };
    const Case cases[] = {
        {"within its cap and time", size, 60s, true, false},
        {"over its cap", size - 1, 60s, false, false},
        {"out of time", size, 0s, false, true},
    };
    for (const Case& c : cases) {
        const DeadlineFile::Contents contents = DeadlineFile::readWhole(path, c.cap, DeadlineFile::Budget(c.allowed));
        EXPECT_EQ(contents.bytes.has_value(), c.read) << c.name;
        if (contents.bytes) {
            EXPECT_EQ(*contents.bytes, bytes) << c.name;
        }
        EXPECT_EQ(contents.ranOutOfTime, c.late) << c.name;
        EXPECT_TRUE(contents.probe.isRegular) << c.name;
    }
}
