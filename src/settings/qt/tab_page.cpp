/*
 * Places a tab page's children by design rectangles in twips measured from the tab control's
 * corner. place() records each child and lays it out at once, fittingScale() finds the enlargement
 * the captions need, and setScale() applies it. relayout() runs again on resize and show, because
 * the page's offset below the tab strip is known only once the page is laid out.
 */
#include "settings/qt/tab_page.h"

#include <algorithm>

#include "face/qt/twips.h"

namespace veltra::settings_dialog {

QRect TwipsToPixels(const QRect& twips, const QPaintDevice& device, double scale) {
    const int dx = device.logicalDpiX();
    const int dy = device.logicalDpiY();
    return QRect(veltra::TwipsToPixels(twips.x() * scale, dx),
                 veltra::TwipsToPixels(twips.y() * scale, dy),
                 veltra::TwipsToPixels(twips.width() * scale, dx),
                 veltra::TwipsToPixels(twips.height() * scale, dy));
}

TabPage::TabPage(QWidget* tabControl) : tabControl_(tabControl) {}

void TabPage::place(QWidget* child, const QRect& twips, bool mustFit) {
    child->setParent(this);
    placed_.push_back({child, twips, mustFit});
    relayout();
}

double TabPage::fittingScale() const {
    double scale = 1.0;
    for (const Placed& p : placed_) {
        if (!p.child || !p.mustFit) {
            continue;
        }
        QRect designed = TwipsToPixels(p.twips, *this);
        QSize needed = p.child->sizeHint();
        if (designed.width() > 0) {
            // A caption needing 120 pixels where the design gives 100 yields 1.2; the largest
            // ratio over every width and height wins, and the result is 1 when everything fits.
            scale = std::max(scale, double(needed.width()) / designed.width());
        }
        if (designed.height() > 0) {
            scale = std::max(scale, double(needed.height()) / designed.height());
        }
    }
    return scale;
}

void TabPage::setScale(double scale) {
    scale_ = std::max(1.0, scale);
    relayout();
}

void TabPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void TabPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relayout();
}

void TabPage::relayout() {
    QPoint origin;
    if (tabControl_ && tabControl_->isAncestorOf(this)) {
        // Subtracting the page's position within the tab control turns tab-relative design
        // positions into page coordinates; before the page sits inside the tab control the offset
        // stays zero.
        origin = mapTo(tabControl_, QPoint(0, 0));
    }
    for (const Placed& p : placed_) {
        if (p.child) {
            p.child->setGeometry(TwipsToPixels(p.twips, *this, scale_).translated(-origin));
        }
    }
}

}  // namespace veltra::settings_dialog
