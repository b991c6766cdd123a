#include "app/qt/readme_window.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace veltra {

ReadmeWindow::ReadmeWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("readmeWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Ends in the program's name, so the platform adds nothing to it.
    setWindowTitle(QStringLiteral("readme.txt \u2014 Veltra Scope"));

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("readmeText"));
    text_->setReadOnly(true);
    // Wrapped at the window's edge, so no line is cut off on a screen
    // narrower than the text; at word boundaries where there are any.
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The read-me lines its tables up in columns of characters.
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons_->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("readmeClose"));
    connect(buttons_, &QDialogButtonBox::rejected, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons_);
}

void ReadmeWindow::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        text_->setPlainText(tr("Cannot read %1: %2").arg(path, file.errorString()));
    } else {
        text_->setPlainText(QString::fromUtf8(file.readAll()));
    }
    fitToText();
}

void ReadmeWindow::fitToText() {
    const QFontMetrics metrics(text_->font());
    int widest = 0;
    int lines = 0;
    for (const QString& line : text_->toPlainText().split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
        ++lines;
    }
    // Around the text: the editor's frame and document margin, room for the
    // vertical scroll bar, the layout's margins and the button row.
    const QMargins outer = layout()->contentsMargins();
    const int margin = 2 * (text_->frameWidth() + qRound(text_->document()->documentMargin()));
    const int chromeWidth = margin + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                            outer.left() + outer.right() +
                            metrics.horizontalAdvance(QLatin1Char('x'));
    const int chromeHeight =
        margin + outer.top() + outer.bottom() + layout()->spacing() + buttons_->sizeHint().height();
    // As large as the text, within most of the screen; never so small that
    // a short message looks lost.
    const QScreen* on = screen();
    const QRect room = on != nullptr ? on->availableGeometry() : QRect(0, 0, 1024, 768);
    const int minWidth = metrics.horizontalAdvance(QLatin1Char('x')) * 40;
    const int width =
        std::clamp(widest + chromeWidth, minWidth, std::max(minWidth, room.width() * 9 / 10));
    const int minHeight = metrics.lineSpacing() * 6 + chromeHeight;
    const int height = std::clamp(metrics.lineSpacing() * lines + chromeHeight, minHeight,
                                  std::max(minHeight, room.height() * 8 / 10));
    resize(width, height);
}

}  // namespace veltra
