#pragma once
// The read-me in a plain window of the program's own, for desktops that have
// no viewer to open it with: the user always gets to read it.

#include <QWidget>

class QDialogButtonBox;
class QPlainTextEdit;

namespace veltra {

class ReadmeWindow : public QWidget {
    Q_OBJECT
public:
    // A top-level window that stays with `owner` (above it, closed with it).
    explicit ReadmeWindow(QWidget* owner);

    // Shows the file's text, lines wrapped at the window's edge, and sizes
    // the window to the text within the screen; when the file cannot be
    // read, says so in its place.
    void load(const QString& path);

private:
    void fitToText();

    QPlainTextEdit* text_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace veltra
