#pragma once
// Help > "Link Status...": what the link carries, once a second, so a user
// can tell a wrong line speed or a bad cable (bytes but no display frames, or
// rejected pieces) from a quiet detector (no bytes at all).

#include <QDialog>
#include <QElapsedTimer>
#include <functional>

#include "recorder/link_counter.h"

class QLabel;
class QTimer;

namespace veltra::recorder {

struct LinkFacts {
    QString device;     // empty while closed
    int lineSpeed = 0;  // as read back from the device; 0 when unknown
    QString drive;      // the recording in progress; empty for none
    std::uint64_t driveBytes = 0;
    QString waiting;           // "Waiting for the detector on ..." or empty
    int reconnections = 0;     // taken up again by itself since start
    QString lastReconnection;  // time of day of the last; empty for none
    QString gps = {};          // the GPS state as GpsStatusText tells it; empty: no line
};

class LinkStatusWindow : public QDialog {
    Q_OBJECT
public:
    LinkStatusWindow(const LinkCounter& counter, std::function<LinkFacts()> facts,
                     QWidget* parent = nullptr);

    // Reads everything again; the timer calls it once a second.
    void refresh();

private:
    const LinkCounter& counter_;
    std::function<LinkFacts()> facts_;
    QTimer* timer_;
    QElapsedTimer clock_;
    qint64 lastMs_ = 0;
    std::uint64_t lastBytes_ = 0, lastFrames_ = 0, lastFrameAt_ = 0;
    QElapsedTimer sinceFrame_;
    LinkActivityWatch activity_;
    bool frameSeen_ = false;
    QLabel* text_;
};

}  // namespace veltra::recorder
