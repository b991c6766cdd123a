/*
 * Checks and stores the serial port's properties. Each setter checks its argument and either
 * returns a PortError built by port_errors, leaving its field as it was, or stores the value and
 * returns no error. ParseLineSettings reads a "speed,parity,data,stop" string into a LineSettings
 * and can write why it refused into a caller's string; setSettings turns that reason into an
 * InvalidSettings error. InRange is the inclusive bounds check that the numeric setters share.
 */
#include "port/port_config.h"

#include <cctype>
#include <charconv>

#include "platform/text.h"
#include "port/port_errors.h"

namespace veltra {

namespace {

// A whole decimal number with nothing else in the field.
std::optional<std::int64_t> Whole(std::string_view field) {
    std::int64_t value = 0;
    // from_chars takes an optional leading minus but no plus sign or leading blanks, and a value
    // too large for int64 gives an error code. The end check refuses trailing text, so "96 00" and
    // "9600x" fail, while "-3" passes here and is refused by the caller.
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || ec != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

// Returns an empty result so a check can end with a single return; a null why simply drops the
// reason.
std::optional<LineSettings> Refuse(std::string* why, std::string reason) {
    if (why) {
        *why = std::move(reason);
    }
    return std::nullopt;
}

// Writes target only when low <= value <= high. Otherwise target is untouched and the message
// quotes the range, e.g. InBufferSize 0 gives "Invalid value "0" for InBufferSize: it takes 1 to
// ...".
PortResult InRange(std::string_view property, int value, int low, int high, int& target) {
    if (value < low || value > high) {
        return port_errors::InvalidValue(
            property, std::to_string(value),
            "it takes " + std::to_string(low) + " to " + std::to_string(high));
    }
    target = value;
    return std::nullopt;
}

}  // namespace

std::optional<LineSettings> ParseLineSettings(std::string_view text, std::string* why) {
    std::string_view fields[4];
    std::size_t count = 0;
    std::string_view rest = text;
    // Splits at each comma and trims each field. The count check comes before the store, so a
    // fifth field is refused and never written past the array. "9600,n,8,1" gives four fields,
    // "9600,n,8,1," gives a fifth, empty one and is refused, and an empty text gives one empty
    // field.
    while (true) {
        std::size_t comma = rest.find(',');
        if (count == 4) {
            return Refuse(why, "more than four fields");
        }
        fields[count++] = TrimBlanks(rest.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    if (count != 4) {
        return Refuse(why, "four fields are needed");
    }
    LineSettings line;
    auto speed = Whole(fields[0]);
    // The speed is read as 64 bits, so a value too large for int32 is refused instead of wrapping.
    // Zero and negatives are refused too.
    if (!speed || *speed <= 0 || *speed > INT32_MAX) {
        return Refuse(why, "the speed must be a whole number of bits per second above 0");
    }
    line.speed = static_cast<std::int32_t>(*speed);
    // The parity is one letter, taken in any case, and stored lower-case ("E" becomes 'e'). The
    // unsigned char cast keeps tolower defined for bytes above 127.
    if (fields[1].size() != 1 ||
        std::string_view("neoms").find(static_cast<char>(
            std::tolower(static_cast<unsigned char>(fields[1][0])))) == std::string_view::npos) {
        return Refuse(why, "the parity must be one of n, e, o, m, s");
    }
    line.parity = static_cast<char>(std::tolower(static_cast<unsigned char>(fields[1][0])));
    auto data = Whole(fields[2]);
    if (!data || *data < 5 || *data > 8) {
        return Refuse(why, "the data bits must be 5, 6, 7 or 8");
    }
    line.dataBits = static_cast<int>(*data);
    // This is checked before Whole, which would refuse "1.5" for its text after the 1 and give
    // only the general stop-bits message. Blanks around the field were already trimmed.
    if (fields[3] == "1.5") {
        return Refuse(why, "1.5 stop bits are not supported on this system");
    }
    auto stop = Whole(fields[3]);
    if (!stop || (*stop != 1 && *stop != 2)) {
        return Refuse(why, "the stop bits must be 1 or 2");
    }
    line.stopBits = static_cast<int>(*stop);
    return line;
}

PortResult PortConfig::setCommPort(int number) {
    if (number < 1 || number > port_errors::kMaxPortNumber) {
        return port_errors::InvalidPortNumber(number);
    }
    commPort_ = number;
    return std::nullopt;
}

PortResult PortConfig::setSettings(const std::string& text) {
    std::string why;
    auto line = ParseLineSettings(text, &why);
    if (!line) {
        return port_errors::InvalidSettings(text, why);
    }
    // The text is kept as given, not rebuilt from the parsed values. Both fields change only after
    // a whole successful parse.
    settings_ = text;
    line_ = *line;
    return std::nullopt;
}

PortResult PortConfig::setEofEnable(bool on) {
    // The port reads raw bytes, so 0x1A is ordinary data. Stopping input at
    // it is a text-file convention this layer does not offer; refusing says
    // so instead of silently ignoring the request.
    if (on) {
        return port_errors::UnsupportedValue("EOFEnable", "True",
                                             "the end-of-file byte 0x1A is always passed on "
                                             "as data");
    }
    // Turning it off always succeeds and stores nothing.
    return std::nullopt;
}

PortResult PortConfig::setHandshaking(int mode) {
    // 3 is caught first so that it gets the unsupported message rather than a range error. InRange
    // writes into a local, so handshaking_ changes only on success.
    if (mode == 3) {
        return port_errors::UnsupportedValue("Handshaking", "3",
                                             "XON/XOFF and RTS/CTS together; use one of them");
    }
    int value = 0;
    if (auto e = InRange("Handshaking", mode, 0, 2, value)) {
        return e;
    }
    handshaking_ = static_cast<Handshake>(value);
    return std::nullopt;
}

PortResult PortConfig::setInBufferSize(int bytes) {
    return InRange("InBufferSize", bytes, 1, kMaxBufferSize, inBufferSize_);
}

PortResult PortConfig::setInputLen(int bytes) {
    // Unlike the two buffer sizes, 0 is accepted here, as it is for both thresholds.
    return InRange("InputLen", bytes, 0, kMaxBufferSize, inputLen_);
}

PortResult PortConfig::setInputMode(int mode) {
    int value = 0;
    if (auto e = InRange("InputMode", mode, 0, 1, value)) {
        return e;
    }
    inputMode_ = static_cast<InputMode>(value);
    return std::nullopt;
}

PortResult PortConfig::setOutBufferSize(int bytes) {
    return InRange("OutBufferSize", bytes, 1, kMaxBufferSize, outBufferSize_);
}

PortResult PortConfig::setParityReplace(const std::string& replacement) {
    // The size counts bytes, so a character that takes several UTF-8 bytes is refused. An empty
    // string stores no replacement.
    if (replacement.size() > 1) {
        return port_errors::InvalidValue("ParityReplace", replacement,
                                         "it takes one character, or none to pass such bytes "
                                         "on unchanged");
    }
    parityReplace_ = replacement.empty()
                         ? std::nullopt
                         : std::optional<std::uint8_t>(static_cast<std::uint8_t>(replacement[0]));
    return std::nullopt;
}

PortResult PortConfig::setRThreshold(int bytes) {
    return InRange("RThreshold", bytes, 0, kMaxBufferSize, rThreshold_);
}

PortResult PortConfig::setSThreshold(int bytes) {
    return InRange("SThreshold", bytes, 0, kMaxBufferSize, sThreshold_);
}

}  // namespace veltra
