#pragma once

#include <QObject>

#include <memory>
#include <vector>

// Keeps what was replaced until the events posted before it, a pending repaint among them, have
// run, and drops it then: dropping a list of most of a long history counts down a reference in
// every one of its items, milliseconds the rows that replace it would otherwise wait for. Without
// an application to post to, it drops at once. Lives and drops on its thread.
class LaterRelease : public QObject {
public:
    using QObject::QObject;

    void keep(std::shared_ptr<const void> replaced);

protected:
    bool event(QEvent* event) override;

private:
    std::vector<std::shared_ptr<const void>> held_;
};
