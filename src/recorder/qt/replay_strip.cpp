/*
 * Builds a bottom-only toolbar of replay controls that drive whichever ReplaySession is attached
 * and mirror its signals back. User actions call the session directly to play, pause, change speed
 * or seek, while the session's positionChanged and playingChanged update the slider, time, place
 * and button. The slider works in steps of kStepBytes bytes, so byte offsets are divided going in
 * and multiplied coming out. Each handler that touches the session first checks it for null, so
 * the strip works before attach and after a detach.
 */
#include "recorder/qt/replay_strip.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#include "recorder/qt/replay_session.h"
#include "recorder/replay_speeds.h"

namespace veltra::recorder {

ReplayStrip::ReplayStrip(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("replayStrip"));
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(Qt::BottomToolBarArea);

    playPause_ = new QToolButton(this);
    playPause_->setObjectName(QStringLiteral("playPauseButton"));
    speed_ = new QComboBox(this);
    speed_->setObjectName(QStringLiteral("speedBox"));
    for (int s : kReplaySpeeds) {
        // Each item shows its number with a multiplication sign and keeps the number as its data,
        // which the speed handler and setSpeed read back.
        speed_->addItem(QString::number(s) + QChar(0x00D7), s);
    }
    position_ = new QSlider(Qt::Horizontal, this);
    position_->setObjectName(QStringLiteral("positionSlider"));
    position_->setMinimumWidth(60);
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("timeLabel"));
    // Where the replayed moment was, for a drive with a track.
    place_ = new QLabel(this);
    place_->setObjectName(QStringLiteral("placeLabel"));
    alerts_ = new QPushButton(QStringLiteral("&Alerts..."), this);
    alerts_->setObjectName(QStringLiteral("alertsButton"));
    backToLive_ = new QPushButton(QStringLiteral("&Back to live"), this);
    backToLive_->setObjectName(QStringLiteral("backToLiveButton"));
    for (QWidget* w : std::initializer_list<QWidget*>{playPause_, speed_, position_, time_, place_,
                                                      alerts_, backToLive_}) {
        addWidget(w);
    }
    // Gives the button its Play text and icon before any session is attached.
    showPlaying(false);
    // The font and icon size as built are kept so setScale always scales from them and repeated
    // calls do not compound.
    designFont_ = font();
    designIconSize_ = iconSize();

    connect(playPause_, &QToolButton::clicked, this, [this] {
        if (session_ != nullptr) {
            session_->playing() ? session_->pause() : session_->play();
        }
    });
    connect(speed_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (session_ != nullptr && i >= 0) {
            session_->setSpeed(speed_->itemData(i).toInt());
        }
    });
    // Dragging seeks as the slider moves; a programmatic move does not.
    connect(position_, &QSlider::sliderMoved, this, [this](int step) {
        if (session_ != nullptr) {
            session_->seek(std::uint64_t(step) * kStepBytes);
        }
    });
    // Groove clicks and keyboard steps move the slider without sliderMoved, so this handler seeks
    // for them; SliderMove is skipped so a drag is not seeked twice.
    connect(position_, &QSlider::actionTriggered, this, [this](int action) {
        if (session_ != nullptr && action != QAbstractSlider::SliderMove) {
            session_->seek(std::uint64_t(position_->sliderPosition()) * kStepBytes);
        }
    });
    connect(alerts_, &QPushButton::clicked, this, &ReplayStrip::alertsRequested);
    connect(backToLive_, &QPushButton::clicked, this, &ReplayStrip::backToLiveRequested);
}

void ReplayStrip::attach(ReplaySession* session) {
    // Only the old session's connections into this strip are cut, so its updates stop reaching the
    // controls.
    if (session_ != nullptr) {
        disconnect(session_, nullptr, this, nullptr);
    }
    session_ = session;
    if (session_ == nullptr) {
        return;
    }
    // The range is in steps: a 7200-byte drive gives 0 to 100.
    position_->setRange(0, static_cast<int>(session_->drive().size() / kStepBytes));
    // Pushes the strip's chosen speed to the new session, so the speed carries over from one drive
    // to the next.
    session_->setSpeed(speed_->currentData().toInt());
    connect(session_, &ReplaySession::positionChanged, this, &ReplayStrip::showPosition);
    connect(session_, &ReplaySession::playingChanged, this, &ReplayStrip::showPlaying);
    // Shown at once, since neither signal fires until the session moves or plays.
    showPosition(session_->position());
    showPlaying(session_->playing());
}

void ReplayStrip::setSpeed(int times) {
    // Starts at item 0 and moves only to a strictly closer item, so a tie keeps the lower speed:
    // 10 picks 4 over 16, both 6 away. The index change then reaches an attached session through
    // the box's handler.
    int best = 0;
    for (int i = 0; i < speed_->count(); ++i) {
        if (std::abs(speed_->itemData(i).toInt() - times) <
            std::abs(speed_->itemData(best).toInt() - times)) {
            best = i;
        }
    }
    speed_->setCurrentIndex(best);
}

void ReplayStrip::setScale(double factor) {
    QFont scaled = designFont_;
    // A font given in pixels reports no point size, so its pixel size is scaled instead, never
    // below 1.
    if (designFont_.pointSizeF() > 0) {
        scaled.setPointSizeF(designFont_.pointSizeF() * factor);
    } else {
        scaled.setPixelSize(std::max(1, qRound(designFont_.pixelSize() * factor)));
    }
    // The buttons, box and label inherit it.
    setFont(scaled);
    setIconSize(designIconSize_ * factor);
}

void ReplayStrip::showPosition(quint64 offset) {
    // While the user holds the handle, the session's own updates must not pull it from under the
    // drag.
    if (!position_->isSliderDown()) {
        position_->setValue(static_cast<int>(offset / kStepBytes));
    }
    time_->setText(QString::fromStdString(TimeAtByte(offset, session_->start())));
    // With no fix for this offset the place label is cleared.
    const auto fix = gps::PlaceAt(session_->track(), offset);
    place_->setText(fix ? QString::fromStdString(gps::FixText(*fix, unit_)) : QString());
}

void ReplayStrip::showPlaying(bool playing) {
    playPause_->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    playPause_->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    // The icon-only style hides the text, which is kept as the tool tip.
    playPause_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    playPause_->setToolTip(playPause_->text());
}

}  // namespace veltra::recorder
