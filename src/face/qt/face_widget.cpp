/*
 * Assembles the face in the constructor, creating displayPanel_ first because every build step
 * parents its parts to it. It then drives the elements from a DisplayState and routes mouse input.
 * ShowState sets each visible element to the picture of its lit or unlit hidden template, or
 * recolours a segment, and shownState reads the same choice back by comparing pictures. Mouse
 * events reach eventFilter from the watched parts: the mute button raises its own signals, the
 * minimise box reports clicks, forwarded parts become faceMouse* signals with global positions,
 * and the two labels swallow theirs.
 */
#include "face/qt/face_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "face/qt/face_caption.h"
#include "face/qt/face_panel.h"
#include "face/qt/face_picture.h"
#include "face/qt/face_segment_line.h"
#include "face/qt/twips.h"

#include "face/qt/face_geometry.h"

namespace veltra {

using namespace face_geometry;

FaceWidget::FaceWidget(QWidget* parent, double logicalDpi)
    : QWidget(parent), dpi_(logicalDpi > 0 ? logicalDpi : ScreenLogicalDpi()) {
    setObjectName(QStringLiteral("FaceWidget"));
    // The widget promises to paint all of its area, so Qt does not clear the background first;
    // paintEvent fills the exposed part with black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(FaceWidget::sizeHint());

    displayPanel_ = new FacePanel(Qt::black, this);
    displayPanel_->setObjectName(QStringLiteral("displayPanel"));
    displayPanel_->setGeometry(twips(0, 0, kClientWidth, kDisplayPanelHeight));
    forward(displayPanel_);

    auto* banner =
        caption(displayPanel_, QStringLiteral("bannerCaption"), twips(-270, 0, 6630, 510),
                QStringLiteral("Veltra Scope"), Qt::AlignRight);
    banner->setItalic(true);
    banner->setInk(Qt::white);

    buildMuteStrip();
    buildDigit();
    buildMeter();
    buildBands();
    buildArrows();
    buildTemplates();

    rawMessageLabel_ = new QLabel(displayPanel_);
    rawMessageLabel_->setObjectName(QStringLiteral("rawMessageLabel"));
    // At 96 DPI one pixel is 15 twips, so this box comes out as (9, 351, 583, 26).
    rawMessageLabel_->setGeometry(twips(135, 5265, 8745, 390));
    rawMessageLabel_->setStyleSheet(
        QStringLiteral("color: rgb(214, 214, 214); background: black;"));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(9);
    rawMessageLabel_->setFont(mono);

    // Built after the other children of displayPanel_ and raised there, so the box stacks above
    // all of them.
    buildMinimiseBox();

    // Outside displayPanel, left of the visible area: its Left is how far the face
    // shifts when the mute strip is cut off.
    muteStripOffset_ = new QLabel(this);
    muteStripOffset_->setObjectName(QStringLiteral("muteStripOffset"));
    muteStripOffset_->setGeometry(twips(-2200, 3690, 780, 240));

    // Filtering these lets eventFilter's last branch consume their mouse events, so the events
    // never reach the labels or propagate on to their parents.
    for (QWidget* dead :
         {static_cast<QWidget*>(muteStripOffset_), static_cast<QWidget*>(rawMessageLabel_)}) {
        dead->installEventFilter(this);
        dead->setContextMenuPolicy(Qt::PreventContextMenu);
    }
}

FaceWidget::~FaceWidget() = default;

QSize FaceWidget::sizeHint() const {
    return TwipsSize(kClientWidth, kClientHeight, dpi_);
}

void FaceWidget::ShowState(const DisplayState& state) {
    // Most frames repeat the last one; the elements only ever change here.
    if (lastShown_ == state) {
        return;
    }
    lastShown_ = state;
    // The element takes the chosen template's picture value; the template widgets themselves stay
    // hidden and unchanged.
    auto show = [](FacePicture* element, bool lit, const FacePicture* bright,
                   const FacePicture* dark) {
        element->setPicture((lit ? bright : dark)->picture());
    };
    show(frontArrow_, state.FrontArrow, frontArrowLit_, arrowUnlit_[0]);
    show(sideArrow_, state.SideArrow, sideArrowLit_, arrowUnlit_[1]);
    show(rearArrow_, state.RearArrow, rearArrowLit_, arrowUnlit_[2]);
    // Segments run 1 to 7 to match lines_, whose slot 0 holds no line.
    for (int i = 1; i <= 7; ++i) {
        lines_[i]->setBorderColor(state.Segment[i] ? kLitRed : kDarkRed);
    }
    for (int i = 0; i < 8; ++i) {
        show(imgSig_[i], state.Signal[i], dotLit_, dotUnlit_);
    }
    for (int i = 0; i < 4; ++i) {
        show(imgBand_[i], state.Band[i], lampLit_, lampUnlit_);
    }
}

DisplayState FaceWidget::shownState() const {
    // Lit means equal to the lit template's picture, so any other picture, including the dark one,
    // reads as unlit.
    auto lit = [](const FacePicture* element, const FacePicture* bright) {
        return element->picture() == bright->picture();
    };
    DisplayState s;
    s.FrontArrow = lit(frontArrow_, frontArrowLit_);
    s.SideArrow = lit(sideArrow_, sideArrowLit_);
    s.RearArrow = lit(rearArrow_, rearArrowLit_);
    for (int i = 1; i <= 7; ++i) {
        s.Segment[i] = lines_[i]->borderColor() == kLitRed;
    }
    for (int i = 0; i < 8; ++i) {
        s.Signal[i] = lit(imgSig_[i], dotLit_);
    }
    for (int i = 0; i < 4; ++i) {
        s.Band[i] = lit(imgBand_[i], lampLit_);
    }
    return s;
}

void FaceWidget::setMuteFace(bool pressed) {
    muteButton_->setPicture((pressed ? muteButtonDown_ : muteButtonUp_)->picture());
}

bool FaceWidget::muteFacePressed() const {
    return muteButton_->picture() == muteButtonDown_->picture();
}

void FaceWidget::setRawText(const QString& text) {
    rawMessageLabel_->setText(text);
}

void FaceWidget::setRawVisible(bool visible) {
    // Only the height changes; the width the panel already has is kept.
    displayPanel_->resize(
        displayPanel_->width(),
        TwipsToPixels(visible ? kDisplayPanelHeightRaw : kDisplayPanelHeightNoRaw, dpi_));
}

void FaceWidget::setFrameless(bool frameless) {
    minimiseBox_->setVisible(frameless);
    if (frameless) {
        // Raising on each show puts the box back on top of displayPanel_'s other children.
        minimiseBox_->raise();
    }
}

bool FaceWidget::forwardMouse(QEvent* event) {
    // Callers pass only the four mouse event types, which makes the cast hold; a true result marks
    // the event as handled.
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            emit faceMouseDown(mouse->button(), mouse->modifiers(), global);
            return true;
        case QEvent::MouseMove:
            // Moves report every held button, not the single button that changed.
            emit faceMouseMove(mouse->buttons(), mouse->modifiers(), global);
            return true;
        case QEvent::MouseButtonRelease:
            emit faceMouseUp(mouse->button(), mouse->modifiers(), global);
            return true;
        default:
            return false;
    }
}

bool FaceWidget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return QWidget::eventFilter(watched, event);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The mute button is filtered directly rather than through forward, so it never raises
    // faceMouse* signals; moves over it are consumed too.
    if (watched == muteButton_) {
        // The mute button answers any button and does not move the window.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            emit muteMouseDown(mouse->button());
        } else if (type == QEvent::MouseButtonRelease) {
            emit muteMouseUp(mouse->button());
        }
        return true;
    }
    if (watched == minimiseBox_ || watched == minimiseGlyph_) {
        // A click: the left button let go over the box it was pressed on.
        auto* box = static_cast<QWidget*>(watched);
        // position() is in the watched widget's own coordinates, so a release dragged off the box
        // or glyph does not count.
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
            box->rect().contains(mouse->position().toPoint())) {
            emit minimiseClicked();
        }
        return true;
    }
    if (std::find(forwarders_.begin(), forwarders_.end(), watched) != forwarders_.end()) {
        return forwardMouse(event);
    }
    // Labels keep their presses to themselves, as the panel does not own them.
    return watched == muteStripOffset_ || watched == rawMessageLabel_;
}

void FaceWidget::mousePressEvent(QMouseEvent* event) {
    forwardMouse(event);
}
void FaceWidget::mouseMoveEvent(QMouseEvent* event) {
    forwardMouse(event);
}
void FaceWidget::mouseReleaseEvent(QMouseEvent* event) {
    forwardMouse(event);
}

void FaceWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Only the exposed rectangle is filled; the children paint their own areas.
    painter.fillRect(event->rect(), Qt::black);
}

}  // namespace veltra
