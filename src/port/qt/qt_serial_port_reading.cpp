// Reading the port: on a thread of its own while the display is steady
// (PortReader wakes this thread only for reads with something new), on this
// thread while every frame changes, or through the library's own reads for
// thresholds other than the program's. Every read reaches the receive
// handler in order, on the event loop's thread.
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <array>
#include <vector>

#include "port/qt/qt_serial_port.h"

namespace veltra {

void QtSerialPort::startReader() {
    // The program's own set-up (an event on every arrival, with every byte
    // waiting) is read on a thread; other thresholds keep the library's
    // reads, which honour them.
    if (config_.rThreshold() != 1 || config_.inputLen() != 0) {
        return;
    }
    // The library watches the port with a notifier of its own, made on
    // open; it reads nothing while that is disabled and nothing calls read.
    // Without it, as with a library that works otherwise, the library goes
    // on reading.
    QSocketNotifier* notifier = nullptr;
    for (QSocketNotifier* n : serial_->findChildren<QSocketNotifier*>()) {
        if (n->type() == QSocketNotifier::Read && n->socket() == serial_->handle() &&
            n->isEnabled()) {
            notifier = n;
        }
    }
    if (notifier == nullptr || serial_->bytesAvailable() > 0) {
        return;
    }
    notifier->setEnabled(false);
    const std::uint64_t generation = ++readerGeneration_;
    PortReader::Hooks hooks;
    hooks.urgent = urgencyTest_;
    hooks.wake = [this] {
        QMetaObject::invokeMethod(this, &QtSerialPort::deliverPending, Qt::QueuedConnection);
    };
    hooks.ended = [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { onReaderEnded(generation); }, Qt::QueuedConnection);
    };
    const int held = config_.inBufferSize();
    auto reader = std::make_unique<PortReader>(
        static_cast<int>(serial_->handle()), filter_,
        held > 0 ? static_cast<std::size_t>(held) : std::size_t{1} << 20, std::move(hooks));
    if (!reader->running()) {
        notifier->setEnabled(true);
        return;
    }
    reader_ = std::move(reader);
    direct_ = new QSocketNotifier(serial_->handle(), QSocketNotifier::Read, this);
    direct_->setEnabled(false);
    connect(direct_, &QSocketNotifier::activated, this, &QtSerialPort::onDirectReadable);
    holdTimer_->start();
}

bool QtSerialPort::readsOnThread() const {
    return reader_ != nullptr && !direct_->isEnabled() && !reader_->parked();
}

void QtSerialPort::onDirectReadable() {
    if (!reader_) {
        return;
    }
    std::array<std::uint8_t, PortReader::kReadSize> buffer;
    const PortReader::HereRead read = reader_->readHere(buffer);
    if (read.ended) {
        onReaderEnded(readerGeneration_);
        return;
    }
    if (read.size == 0) {
        return;
    }
    if (read.settled) {
        // The display has settled: back to the thread, which wakes this one
        // only for changes. What it reads is held until after this read.
        direct_->setEnabled(false);
        reader_->resume();
    }
    deliver(std::span<const std::uint8_t>(buffer.data(), read.size));
}

void QtSerialPort::deliverPending() {
    if (reader_) {
        reader_->take(taken_);
    }
    // The handler may run events, and with them this again: each call hands
    // on the next read of the one queue, so the reads keep their order, and
    // copies it first, as the queue may grow meanwhile.
    while (nextRead_ < taken_.sizes.size()) {
        const std::size_t size = taken_.sizes[nextRead_];
        // A filtered read is never longer than the read.
        static_assert(PortReader::kReadSize <= kStackRead);
        std::array<std::uint8_t, kStackRead> chunk;
        std::copy_n(taken_.bytes.begin() + static_cast<std::ptrdiff_t>(nextByte_), size,
                    chunk.begin());
        ++nextRead_;
        nextByte_ += size;
        deliver(std::span<const std::uint8_t>(chunk.data(), size));
    }
    if (nextRead_ > 0 && nextRead_ == taken_.sizes.size()) {
        taken_.clear();
        nextRead_ = 0;
        nextByte_ = 0;
    }
    // Every frame changes: the thread has parked, and with all it read
    // handed on, this thread reads the port itself, one wake-up a read.
    if (reader_ && !direct_->isEnabled() && nextRead_ == 0 && reader_->parked()) {
        direct_->setEnabled(true);
    }
}

void QtSerialPort::onReaderEnded(std::uint64_t generation) {
    if (generation != readerGeneration_ || !reader_) {
        return;
    }
    // The device vanished or the other end hung up: what arrived before goes
    // on, then the port closes and the watchdog reports the lost link.
    close();
}

void QtSerialPort::setReceiveHandler(ReceiveHandler handler) {
    handler_ = std::move(handler);
}

void QtSerialPort::onReadyRead() {
    const int threshold = config_.rThreshold();
    if (threshold == 0 || serial_->bytesAvailable() < threshold) {
        return;
    }
    const qint64 wanted = config_.inputLen() > 0
                              ? std::min<qint64>(config_.inputLen(), serial_->bytesAvailable())
                              : serial_->bytesAvailable();
    // A detector sends a frame at a time, so a read is small: it goes
    // through the stack and costs no allocation. The filter rewrites into a
    // vector, and a large backlog needs one anyway.
    if (filter_.passesAll() && wanted <= static_cast<qint64>(kStackRead)) {
        std::array<std::uint8_t, kStackRead> chunk;
        const qint64 got = serial_->read(reinterpret_cast<char*>(chunk.data()), wanted);
        if (got > 0) {
            deliver(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(got)));
        }
        return;
    }
    const QByteArray data =
        config_.inputLen() > 0 ? serial_->read(config_.inputLen()) : serial_->readAll();
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    filter_.apply(bytes);
    deliver(bytes);
}

void QtSerialPort::deliver(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || !handler_) {
        return;
    }
    // The handler may open a nested event loop (a message box) in which this
    // slot runs again; keep nothing of this call's state in members.
    ReceiveHandler handler = handler_;
    handler(kCommEventReceive, bytes);
}

}  // namespace veltra
