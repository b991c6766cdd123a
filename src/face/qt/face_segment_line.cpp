/*
 * Draws one digit segment as an antialiased, round-capped stroke between two points given in the
 * container's coordinates. Every setter that moves an end or changes the width calls fitToStroke,
 * which resizes the widget to the stroke's box. paintEvent then shifts the points by the widget's
 * own position, adding a thinner core when the segment is lit and at least 3 pixels wide.
 */
#include "face/qt/face_segment_line.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "face/qt/face_art.h"

namespace veltra {

SegmentLine::SegmentLine(QWidget* container) : QWidget(container), color_(kDarkRed) {
    setProperty("veltraType", QStringLiteral("Line"));
    // A press on a segment belongs to the panel that holds the digit.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With the defaults (all ends 0, width 1) this places a 2 x 2 box at (-1, -1), so the widget
    // has a geometry before any setter runs.
    fitToStroke();
}

void SegmentLine::setX1(int v) {
    x1_ = v;
    fitToStroke();
}

void SegmentLine::setY1(int v) {
    y1_ = v;
    fitToStroke();
}

void SegmentLine::setX2(int v) {
    x2_ = v;
    fitToStroke();
}

void SegmentLine::setY2(int v) {
    y2_ = v;
    fitToStroke();
}

void SegmentLine::setLine(int x1, int y1, int x2, int y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    fitToStroke();
}

void SegmentLine::setBorderWidth(int width) {
    if (width < 1) {
        return;
    }
    borderWidth_ = width;
    fitToStroke();
}

void SegmentLine::setBorderColor(QColor color) {
    // An unchanged colour is skipped so no repaint is queued; ShowState sets every segment each
    // time the state changes.
    if (color == color_) {
        return;
    }
    color_ = color;
    update();
}

void SegmentLine::fitToStroke() {
    // Round caps reach half the width beyond each end in every direction.
    const int half = (borderWidth_ + 1) / 2;
    const int left = std::min(x1_, x2_) - half;
    const int top = std::min(y1_, y2_) - half;
    setGeometry(left, top, std::abs(x2_ - x1_) + 2 * half, std::abs(y2_ - y1_) + 2 * half);
    update();
}

void SegmentLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF from(x1_ - x(), y1_ - y());
    const QPointF to(x2_ - x(), y2_ - y());
    painter.setPen(QPen(color_, borderWidth_, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
    if (color_ == kLitRed && borderWidth_ >= 3) {
        // The hot core of a lit segment.
        painter.setPen(
            QPen(QColor(255, 96, 72, 150), 0.3 * borderWidth_, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from, to);
    }
}

}  // namespace veltra
