#pragma once

#include <QObject>

namespace chordwell {

// Base of the library's observable classes (stores and binders are templates, which cannot
// declare signals themselves): changed() is emitted after any observed field changed.
class ObservableObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

} // namespace chordwell
