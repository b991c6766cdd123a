/*
 * Builds a dialog with one selectable label and rewrites it once a second from a LinkCounter and a
 * caller-supplied facts function. Rates come from the difference between the counter's totals now
 * and at the previous refresh, divided by the clock time between them, so the constructor seeds
 * those baselines before the first refresh. A second timer restarts whenever a new frame is
 * noticed and gives the time since the last accepted frame.
 */
#include "recorder/qt/link_status_window.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace veltra::recorder {

LinkStatusWindow::LinkStatusWindow(const LinkCounter& counter, std::function<LinkFacts()> facts,
                                   QWidget* parent)
    : QDialog(parent), counter_(counter), facts_(std::move(facts)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("linkStatusWindow"));
    setWindowTitle(QStringLiteral("Link Status"));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("linkStatusText"));
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    // Baselines taken here make the first rates cover only the time since the window opened, not
    // the counter's whole history.
    lastBytes_ = counter_.bytes();
    lastFrames_ = counter_.frames();
    lastFrameAt_ = counter_.lastFrameAt();
    clock_.start();
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &LinkStatusWindow::refresh);
    timer_->start();
    // Fills the label at once instead of leaving it blank for the first second.
    refresh();
}

void LinkStatusWindow::refresh() {
    const LinkFacts f = facts_();
    const qint64 now = clock_.elapsed();
    // Clamped to at least 1 ms so the refresh right after the constructor's cannot divide by zero;
    // 2400 new bytes over 1000 ms gives 2400 bytes/s.
    const double seconds = std::max<qint64>(now - lastMs_, 1) / 1000.0;
    const double bytesPerSecond = double(counter_.bytes() - lastBytes_) / seconds;
    const double framesPerSecond = double(counter_.frames() - lastFrames_) / seconds;
    lastMs_ = now;
    lastBytes_ = counter_.bytes();
    lastFrames_ = counter_.frames();
    // A changed last-frame value means a new frame arrived; the second test covers frames counted
    // before the window opened, whose value equals the baseline, so their timer starts counting
    // from the first refresh.
    if (counter_.lastFrameAt() != lastFrameAt_ || (!frameSeen_ && counter_.frames() > 0)) {
        lastFrameAt_ = counter_.lastFrameAt();
        frameSeen_ = true;
        sinceFrame_.start();
    }
    const QString speed =
        f.lineSpeed > 0 ? QStringLiteral("%1 bit/s").arg(f.lineSpeed) : QStringLiteral("unknown");
    const QString lastFrame =
        frameSeen_ ? QStringLiteral("%1 s").arg(sinceFrame_.elapsed() / 1000.0, 0, 'f', 1)
                   : QStringLiteral("none yet");
    const QString drive = f.drive.isEmpty()
                              ? QStringLiteral("none")
                              : QStringLiteral("%1 (%2 KB)").arg(f.drive).arg(f.driveBytes / 1024);
    // The activity watch is given this window's own elapsed time as its clock.
    const std::string_view activity =
        ActivityText(activity_.Look(counter_, std::chrono::milliseconds(now)));
    QString keeping;
    if (!f.waiting.isEmpty()) {
        keeping += f.waiting + QLatin1Char('\n');
    }
    keeping += QStringLiteral("Reconnections: %1").arg(f.reconnections);
    if (!f.lastReconnection.isEmpty()) {
        keeping += QStringLiteral(" (last at %1)").arg(f.lastReconnection);
    }
    // Each arg fills the lowest-numbered placeholder left, so %8 on the third line is filled last,
    // together with %6 and %7.
    QString text = QStringLiteral(
                       "Device: %1\n"
                       "Line speed: %2\n"
                       "Link: %8\n"
                       "Bytes/s: %3\n"
                       "Frames/s accepted: %4\n"
                       "Pieces rejected (bad length): %5\n"
                       "Since the last good frame: %6\n"
                       "Recording: %7")
                       .arg(f.device.isEmpty() ? QStringLiteral("closed") : f.device, speed)
                       .arg(bytesPerSecond, 0, 'f', 0)
                       .arg(framesPerSecond, 0, 'f', 1)
                       .arg(counter_.rejected())
                       .arg(lastFrame, drive,
                            QString::fromLatin1(activity.data(), qsizetype(activity.size()))) +
                   QLatin1Char('\n') + keeping;
    if (!f.gps.isEmpty()) {
        text += QStringLiteral("\nGPS: ") + f.gps;
    }
    text_->setText(text);
}

}  // namespace veltra::recorder
