/*
 * A plain panel that fills the area each paint event asks for with its one colour, behind the
 * parts placed on it.
 */
#include "face/qt/face_panel.h"

#include <QPaintEvent>
#include <QPainter>

namespace veltra {

FacePanel::FacePanel(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FacePanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), fill_);
}

}  // namespace veltra
