#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class SettingsChoice;
class SettingsRouter;

namespace platform {
class UserDefaults;
}

// The Paste tab: what a click on a row does, the separator between texts pasted as one (with a
// preview), and the paste queue's defaults. It only stores settings; their readers read them when
// they act.
class PasteSettingsView : public QWidget {
    Q_OBJECT
public:
    PasteSettingsView(platform::UserDefaults& settings, SettingsRouter& router, QWidget* parent = nullptr);

    // The anchors a search hit can lead to on this tab.
    static QStringList anchors();
    // The anchor a hit on `id` leads to: a custom field while its choice is "custom", else the
    // choice, through which the field is reached; every other anchor is its own.
    static QString landing(const QString& id, const platform::UserDefaults& settings);
    // "Preview:  " and three sample texts joined as a merged paste with the stored separator would.
    static QString separatorPreview(const platform::UserDefaults& settings);

    QCheckBox* singleClickToggle() const { return singleClick_; }
    QLabel* clickingCaption() const { return clickingCaption_; }
    SettingsChoice* separatorPicker() const { return separator_; }
    // Present only while "Custom…" is chosen.
    QLineEdit* customSeparatorField() const { return customSeparator_; }
    QLabel* previewLabel() const { return preview_; }
    SettingsChoice* delimiterPicker() const { return delimiter_; }
    QLineEdit* customDelimiterField() const { return customDelimiter_; }
    SettingsChoice* hudPositionPicker() const { return hudPosition_; }

private:
    void refresh();

    platform::UserDefaults& settings_;
    QCheckBox* singleClick_;
    QLabel* clickingCaption_;
    SettingsChoice* separator_;
    QLineEdit* customSeparator_;
    QLabel* preview_;
    SettingsChoice* delimiter_;
    QLineEdit* customDelimiter_;
    SettingsChoice* hudPosition_;
};
