#pragma once

#include <QObject>

#include <functional>

namespace chordwell {

// An application-wide event filter that hands each event to a function; the function returns
// true to swallow the event.
class KeyEventFilter : public QObject {
    Q_OBJECT
public:
    explicit KeyEventFilter(std::function<bool(QObject*, QEvent*)> handler, QObject* parent = nullptr);
    ~KeyEventFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QObject*, QEvent*)> handler_;
};

} // namespace chordwell
