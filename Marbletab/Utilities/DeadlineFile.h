#pragma once

#include "Marbletab/Utilities/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

// A file another program named (a copied path), opened for reading only when it is a regular
// file (see RegularFile), that stops answering once its deadline has passed or whoever waits for
// it gave up: a file on a slow network or FUSE volume is then closed within one read of that
// moment instead of being held for as long as the volume takes. A QIODevice, so an image reader
// can stream a header from it. Any thread, one at a time.
class DeadlineFile : public QIODevice {
public:
    using Clock = std::chrono::steady_clock;

    // When reading must end. `abandoned`, shared with whoever waits for the result, ends it sooner.
    class Budget {
    public:
        explicit Budget(Clock::duration allowed,
                        std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false));
        void abandon() { abandoned_->store(true); }
        bool isSpent() const { return abandoned_->load() || Clock::now() >= deadline_; }

    private:
        Clock::time_point deadline_;
        std::shared_ptr<std::atomic<bool>> abandoned_;
    };

    // The open file when the path names a regular file; nothing otherwise (`probe` says what the
    // path named either way).
    static std::unique_ptr<DeadlineFile> open(const QString& path, Budget budget, RegularFile::Probe* probe = nullptr);

    // A regular file of at most `maxBytes` read whole within the budget, closed before this
    // returns. No bytes when the path names no regular file, when it is larger, or when the
    // budget ran out first (`ranOutOfTime` then says so).
    struct Contents {
        std::optional<QByteArray> bytes;
        RegularFile::Probe probe;
        bool ranOutOfTime = false;
    };
    static Contents readWhole(const QString& path, qint64 maxBytes, Budget budget);

    // A read was refused because the budget was spent: what was read is not the whole file.
    bool ranOutOfTime() const { return ranOutOfTime_; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return file_->size(); }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    DeadlineFile(std::unique_ptr<QFile> file, Budget budget);

    // The most one read of the file asks for, so the budget is looked at often.
    static constexpr qint64 kChunk = 256 * 1024;

    std::unique_ptr<QFile> file_;
    Budget budget_;
    bool ranOutOfTime_ = false;
};
