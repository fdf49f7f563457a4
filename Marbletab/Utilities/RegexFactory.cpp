#include "Marbletab/Utilities/RegexFactory.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <list>
#include <utility>

namespace {

// A small LRU: evaluating a smart list or the capture rules compiles the same few patterns
// over and over; the results are identical either way.
class RegexCache {
public:
    // `source` is the pattern as PCRE2 compiles it.
    QRegularExpression get(const QString& source, bool caseInsensitive)
    {
        const Key key{source, caseInsensitive};
        QMutexLocker lock(&mutex_);
        if (auto it = index_.find(key); it != index_.end()) {
            order_.splice(order_.begin(), order_, it.value());
            return order_.front().second;
        }
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (caseInsensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        QRegularExpression regex(source, options);
        regex.optimize();
        order_.emplace_front(key, regex);
        index_.insert(key, order_.begin());
        if (order_.size() > kCapacity) {
            index_.remove(order_.back().first);
            order_.pop_back();
        }
        return regex;
    }

private:
    using Key = std::pair<QString, bool>;
    static constexpr std::size_t kCapacity = 128;
    QMutex mutex_;
    std::list<std::pair<Key, QRegularExpression>> order_;
    QHash<Key, std::list<std::pair<Key, QRegularExpression>>::iterator> index_;
};

RegexCache& cache()
{
    static auto* instance = new RegexCache;
    return *instance;
}

} // namespace

QRegularExpression makeRegex(const QString& pattern, bool caseInsensitive)
{
    return cache().get(QStringLiteral("(*ANY)") + pattern, caseInsensitive);
}

QRegularExpression makeBoundedRegex(const QString& pattern)
{
    // PCRE2 takes the last of several settings of one limit, so ours goes after the settings the
    // pattern opens with, such as its own "(*LIMIT_MATCH=…)".
    static const QRegularExpression leadingSettings(QStringLiteral(R"(^(?:\(\*[A-Z_]+(?:=\d+)?\))*)"));
    const qsizetype settingsEnd = leadingSettings.match(pattern).capturedEnd();
    return cache().get(QStringLiteral("(*ANY)") + pattern.left(settingsEnd) +
                           QStringLiteral("(*LIMIT_MATCH=%1)").arg(regexStepLimit) + pattern.mid(settingsEnd),
                       false);
}

RegexSearch regexSearch(const QRegularExpression& regex, QStringView text)
{
    if (!regex.isValid())
        return RegexSearch::notFound;
    const QRegularExpressionMatch match = regex.match(text);
    if (match.hasMatch())
        return RegexSearch::found;
    // A search that stopped short reports an invalid match: the step limit (or the JIT's stack),
    // or a text PCRE2 refuses to read.
    if (!match.isValid() && text.isValidUtf16())
        return RegexSearch::tooSlow;
    return RegexSearch::notFound;
}

bool regexFinds(const QRegularExpression& regex, QStringView text)
{
    if (!regex.isValid())
        return false;
    // On PCRE2_ERROR_MATCHLIMIT / JIT stack exhaustion QRegularExpression logs a warning and
    // reports no match, which is what we want.
    return regex.match(text).hasMatch();
}
