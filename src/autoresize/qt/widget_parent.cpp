/*
 * Presents a Qt top-level window to automatic resizing. Outer sizes pass between twips and pixels
 * through the window's logical DPI, and the inner size is that of a QMainWindow's central widget,
 * or else the window's own. The controls are the descendant widgets that no layout places.
 * ControlCount rebuilds controls_, which Control and controls() then read, so it must come first.
 * Methods that touch the window test window_ first and fall back to null, 0, false or Normal.
 */
#include "autoresize/qt/widget_parent.h"

#include <QLayout>
#include <QMainWindow>

#include <cmath>

#include "face/qt/twips.h"

namespace veltra {
namespace {

// Nested layouts are searched too, so a widget inside a sub-layout counts as held.
bool LayoutHolds(const QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) {
            return true;
        }
        if (item->layout() != nullptr && LayoutHolds(item->layout(), w)) {
            return true;
        }
    }
    return false;
}

bool PlacedByLayout(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    return parent != nullptr && parent->layout() != nullptr && LayoutHolds(parent->layout(), w);
}

// Twips to whole pixels; nothing when the result is no usable size.
std::optional<int> OuterPixels(double twips, int dpi) {
    // For example, one inch's worth of twips at 96 dpi rounds to 96 pixels.
    const double px = std::round(twips * dpi / kTwipsPerInch);
    // NaN, infinite, negative or too-large results give nothing, so resize never receives an
    // out-of-range int.
    if (!std::isfinite(px) || px < 0 || px > QWIDGETSIZE_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(px);
}

}  // namespace

WidgetParent::WidgetParent(QWidget* window) : window_(window) {}

QWidget* WidgetParent::inner() const {
    if (!window_) {
        return nullptr;
    }
    if (auto* main = qobject_cast<QMainWindow*>(window_.data())) {
        // This leaves out menus, toolbars and the status bar. It is null when no central widget is
        // set.
        return main->centralWidget();
    }
    return window_;
}

QSize WidgetParent::InnerSize() const {
    QWidget* client = inner();
    if (client == nullptr) {
        return {};
    }
    // A window not shown yet places its central widget only when shown or
    // when its layout is brought up to date; the layout is taken earlier.
    if (client != window_ && !window_->isVisible() && window_->layout() != nullptr) {
        // Invalidating first forces activate() to recompute the geometry now rather than keep a
        // stale one.
        window_->layout()->invalidate();
        window_->layout()->activate();
    }
    return client->size();
}

double WidgetParent::InnerWidth() const {
    return InnerSize().width();
}
double WidgetParent::InnerHeight() const {
    return InnerSize().height();
}

double WidgetParent::OuterWidth() const {
    return window_ ? PixelsToTwips(window_->frameGeometry().width(), window_->logicalDpiX()) : 0;
}

double WidgetParent::OuterHeight() const {
    return window_ ? PixelsToTwips(window_->frameGeometry().height(), window_->logicalDpiY()) : 0;
}

bool WidgetParent::SetOuterWidth(double twips) {
    const auto outer = window_ ? OuterPixels(twips, window_->logicalDpiX()) : std::nullopt;
    if (!outer) {
        return false;
    }
    // The frame is the difference between the frame geometry and the client size; for example, an
    // outer width of 800 px with an 8 px frame resizes the client to 792. A frame larger than the
    // wanted size clamps the client size to 0.
    const int frame = window_->frameGeometry().width() - window_->width();
    window_->resize(std::max(*outer - frame, 0), window_->height());
    return true;
}

bool WidgetParent::SetOuterHeight(double twips) {
    const auto outer = window_ ? OuterPixels(twips, window_->logicalDpiY()) : std::nullopt;
    if (!outer) {
        return false;
    }
    const int frame = window_->frameGeometry().height() - window_->height();
    window_->resize(window_->width(), std::max(*outer - frame, 0));
    return true;
}

WindowState WidgetParent::State() const {
    if (!window_) {
        return WindowState::Normal;
    }
    const Qt::WindowStates s = window_->windowState();
    // Minimised is tested first, so a minimised window that was maximised reports Minimised.
    if (s & Qt::WindowMinimized) {
        return WindowState::Minimised;
    }
    // Full screen counts as Maximised.
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        return WindowState::Maximised;
    }
    return WindowState::Normal;
}

void WidgetParent::Collect(QWidget* container) {
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Child windows such as dialogs have their own geometry and are skipped along with their
        // children.
        if (w == nullptr || w->isWindow()) {
            continue;
        }
        // Names beginning "qt_" are Qt's internal widgets. Recursion continues below skipped
        // widgets, so their own children can still be collected.
        if (!w->objectName().startsWith(QLatin1String("qt_")) && !PlacedByLayout(w)) {
            controls_.push_back(std::make_unique<WidgetControl>(w));
        }
        Collect(w);
    }
}

int WidgetParent::ControlCount() {
    // The list is rebuilt on each call, which discards the pointers that Control handed out
    // before.
    controls_.clear();
    if (QWidget* client = inner()) {
        Collect(client);
    }
    return static_cast<int>(controls_.size());
}

LayoutControl* WidgetParent::Control(int index) {
    if (index < 0 || index >= static_cast<int>(controls_.size()) ||
        controls_[index]->widget() == nullptr) {
        return nullptr;
    }
    return controls_[index].get();
}

std::vector<QWidget*> WidgetParent::controls() const {
    std::vector<QWidget*> out;
    for (const auto& c : controls_) {
        out.push_back(c->widget());
    }
    return out;
}

bool WidgetParent::SetControlVisible(std::string_view name, bool visible) {
    // findChild matches the object name among all descendants and takes the first one found.
    QWidget* w = window_ ? window_->findChild<QWidget*>(QString::fromUtf8(name.data(), name.size()))
                         : nullptr;
    if (w == nullptr) {
        return false;
    }
    w->setVisible(visible);
    return true;
}

}  // namespace veltra
