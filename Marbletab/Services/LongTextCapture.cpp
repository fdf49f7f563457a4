#include "Marbletab/Services/LongTextCapture.h"

#include "Marbletab/Models/CaptureRules.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Services/CaptureLog.h"
#include "Marbletab/Services/CapturePrivacy.h"
#include "Marbletab/Services/CaptureSaveQueue.h"
#include "Marbletab/Services/DuplicateCheck.h"
#include "Marbletab/Services/HistoryList.h"
#include "Marbletab/Utilities/TextUtilities.h"

#include <QCoreApplication>
#include <QThreadPool>

struct LongTextCapture::Verdict {
    enum class Outcome { sensitive, blockedByRule, emptyAfterRules, kept };
    Outcome outcome = Outcome::kept;
    // What is kept when it is: the text after the rules, its type, the digest the duplicate test
    // compares and its count of user-perceived characters.
    QString text;
    bool unchanged = false; // the rules left the copy as it was, so its rich forms still fit
    ContentType type = ContentType::text;
    QByteArray digest;
    qsizetype characters = 0;

    // The same steps, in the same order, as CapturePipeline takes for a shorter text. The text
    // is the caller's to give up: the rules trim it where it is rather than beside a copy.
    static Verdict examine(QString copied, bool blockPasswords, bool blockBanking,
                           const std::vector<std::shared_ptr<ClipboardRule>>& rules)
    {
        Verdict verdict;
        if (CapturePrivacy::blocksContent(copied, blockPasswords, blockBanking)) {
            verdict.outcome = Outcome::sensitive;
            return verdict;
        }
        bool changed = false;
        std::optional<QString> processed = CaptureRules::apply(rules, std::move(copied), &changed);
        if (!processed) {
            verdict.outcome = Outcome::blockedByRule;
            return verdict;
        }
        if (processed->isEmpty()) {
            verdict.outcome = Outcome::emptyAfterRules;
            return verdict;
        }
        verdict.text = std::move(*processed);
        verdict.digest = DuplicateCheck::normalizedDigest(verdict.text);
        verdict.type = ClipboardItem::detectContentType(verdict.text);
        verdict.unchanged = !changed;
        verdict.characters = graphemeCount(verdict.text);
        return verdict;
    }
};

LongTextCapture::LongTextCapture(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {}

void LongTextCapture::start(const QString& text, const CopiedRichForms& rich, const std::optional<QString>& source,
                            const QDateTime& capturedAt)
{
    inHand_ = true;
    const bool blockPasswords = parts_.privacy.blocksPasswords();
    const bool blockBanking = parts_.privacy.blocksBanking();
    // The worker's own text (not a const copy of the caller's), which it gives up to the rules.
    QThreadPool::globalInstance()->start([this, alive = std::weak_ptr<int>(lifetime_), text = QString(text),
                                          blockPasswords, blockBanking,
                                          rules = CaptureRules::snapshot(parts_.snippets.rules()), rich, source,
                                          capturedAt]() mutable {
        Verdict verdict = Verdict::examine(std::move(text), blockPasswords, blockBanking, rules);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, verdict = std::move(verdict), rich, source, capturedAt] {
                if (!alive.expired())
                    finish(verdict, rich, source, capturedAt);
            },
            Qt::QueuedConnection);
    });
}

void LongTextCapture::finish(const Verdict& verdict, const CopiedRichForms& rich, const std::optional<QString>& source,
                             const QDateTime& capturedAt)
{
    using Outcome = Verdict::Outcome;
    inHand_ = false;
    switch (verdict.outcome) {
    case Outcome::sensitive:
        sayCapture("Blocked sensitive content");
        break;
    case Outcome::blockedByRule:
        sayCapture("Content blocked by rule");
        break;
    case Outcome::emptyAfterRules:
        sayCapture("Content empty after rules, skipping");
        break;
    case Outcome::kept:
        if (const auto& items = parts_.list.items();
            !items.empty() && parts_.duplicates.digest(items.front()) == verdict.digest) {
            sayCapture("Duplicate content, skipping");
            break;
        }
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), verdict.text, verdict.type, capturedAt);
        if (verdict.unchanged) {
            item->setRtfData(rich.rtf);
            item->setHtmlData(rich.html);
        }
        item->setSourceApp(source);
        parts_.duplicates.remember(item, verdict.digest); // before the text leaves memory
        parts_.saveQueue.add(item);
        parts_.recordClipboard(*item, verdict.characters);
        break;
    }
    Q_EMIT finished();
}
