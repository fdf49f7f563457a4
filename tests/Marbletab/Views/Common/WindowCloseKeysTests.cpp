// The one rule for closing the application's windows from the keyboard, offscreen: Escape and
// Ctrl+W close an ordinary window once nothing inside it took the key; dialogs and the floating
// panels answer their own keys.
#include "Marbletab/Views/Common/WindowCloseKeys.h"
#include "support/XKeyPress.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A field that takes Escape itself, as a shortcut recorder does while it records.
class EscapeTakingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Escape)
            return QLineEdit::keyPressEvent(event);
        ++escapes;
        event->accept();
    }
};

} // namespace

TEST(WindowCloseKeys, EscapeAndCtrlWCloseAWindowOnceNothingInsideTookTheKey)
{
    WindowCloseKeys::install();
    using namespace testsupport::xkey;
    constexpr quint32 w = 25;
    const struct {
        const char* what;
        Qt::WindowType type;
        bool takesEscapeInside;
        int key;
        quint32 xKeycode;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } cases[] = {
        {"Escape in an ordinary window's field", Qt::Window, false, Qt::Key_Escape, escape, Qt::NoModifier, true},
        {"Ctrl+W in an ordinary window's field", Qt::Window, false, Qt::Key_W, w, Qt::ControlModifier, true},
        {"Shift+Escape", Qt::Window, false, Qt::Key_Escape, escape, Qt::ShiftModifier, false},
        {"Escape taken inside the window", Qt::Window, true, Qt::Key_Escape, escape, Qt::NoModifier, false},
        {"Escape in a floating panel", Qt::Tool, false, Qt::Key_Escape, escape, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window(nullptr, c.type);
        auto* field = c.takesEscapeInside ? new EscapeTakingField(&window) : new QLineEdit(&window);
        (new QVBoxLayout(&window))->addWidget(field);
        window.show();
        testsupport::pressKey(field, c.key, c.xKeycode, c.modifiers);
        EXPECT_EQ(!window.isVisible(), c.closes);
        if (auto* taking = dynamic_cast<EscapeTakingField*>(field)) {
            EXPECT_EQ(taking->escapes, 1) << "the widget inside took it";
        }
    }

    // A dialog closes on Escape by itself, once.
    QDialog dialog;
    int finished = 0;
    QObject::connect(&dialog, &QDialog::finished, [&] { ++finished; });
    dialog.show();
    testsupport::pressKey(&dialog, Qt::Key_Escape, escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(finished, 1);
}
