#pragma once

#include "Marbletab/OverlayWindow/PreviewFileReader.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

// The preview window: one item at a time, as an image scaled to fit, a read-only plain text, or
// a file's icon, name, place and size. Space and Escape close it. It only shows what it is
// given; the preview controller reads files and steps through the items. A long text goes into
// the view a piece at a time, on later turns of the event loop: a mebibyte set at once held the
// main thread for 150 ms.
class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);

    // The title (plain text, from the item) while its content is being read.
    void showLoading(const QString& title);
    void showContent(const QString& title, const PreviewFileReader::Content& content, bool monospaced);
    // Shows text the preview already has (an item whose file format Qt cannot read).
    void showText(const QString& title, const QString& text, bool monospaced);

    // The size its content asks for (the text's lines, the image, the file's details); the
    // controller fits it within the screen.
    QSize contentSize() const;
    static constexpr QSize kMinimumSize{320, 160};
    // The characters of a text that go into the view at a time.
    static constexpr qsizetype kTextPieceLength = 32 * 1024;

    // What is showing, for tests.
    enum class Page { loading, image, text, file };
    Page page() const { return page_; }
    QPlainTextEdit* textView() const { return text_; }
    QLabel* fileNameLabel() const { return fileName_; }
    QLabel* fileDetailLabel() const { return fileDetail_; }
    const QImage& image() const { return image_; }

    // The title as set: one line of the item's text.
    static QString oneLineTitle(const QString& title);

Q_SIGNALS:
    // The window closed (Space, Escape, or the window manager's close button).
    void closed();
    // New content is showing: its size may differ.
    void contentShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Items' titles are outside text: shown as they are.
    void setPlainWindowTitle(const QString& title);
    void showPage(Page page);
    void fitImage();
    // Gives the view the next piece of the text, and asks for the one after.
    void appendPiece();
    void dropText();

    QStackedLayout* pages_;
    QLabel* loading_;
    QLabel* imageView_;
    QPlainTextEdit* text_;
    QWidget* filePage_;
    QLabel* fileIcon_;
    QLabel* fileName_;
    QLabel* fileDetail_;
    QImage image_;
    Page page_ = Page::loading;
    // The text shown, and how much of it the view has been given.
    QString fullText_;
    qsizetype givenUpTo_ = 0;
    QTimer appendTimer_;
};
