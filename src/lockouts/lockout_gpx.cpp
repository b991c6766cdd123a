// GPX 1.1 waypoints: one <wpt> a lockout, the band in <type> and leading
// the name, the heading and passes in the description, the first sighting
// as the waypoint's time. The reader is a small scanner rather than a full
// XML parser: it needs only the waypoints, and must take any file calmly.

#include <algorithm>
#include <cstdio>
#include <optional>

#include "lockouts/import_rows.h"
#include "lockouts/lockout_files.h"
#include "settings/settings.h"

namespace veltra::lockouts {

namespace {

// Decodes only the five named XML entities; an '&' that starts none of them, numeric references
// included, is copied as written.
std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool known = false;
        for (auto [entity, c] : kEntities) {
            if (s.substr(i).starts_with(entity)) {
                out += c;
                // One less than the entity's length, because the loop's own ++i steps past its
                // last character.
                i += entity.size() - 1;
                known = true;
                break;
            }
        }
        if (!known) {
            out += '&';
        }
    }
    return out;
}

// The value of attribute `name` in a start tag's text.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        // A match counts only after whitespace, so the name is not taken from inside another word;
        // "lon" also fails on "longitude=" because 'g' is not '='.
        const bool starts = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' ||
                                       tag[at - 1] == '\n' || tag[at - 1] == '\r');
        std::size_t p = at + name.size();
        while (p < tag.size() && tag[p] == ' ') {
            ++p;
        }
        // Something must follow the '=' for a quoted value to be possible.
        if (starts && p + 1 < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && tag[p] == ' ') {
                ++p;
            }
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                const std::size_t end = tag.find(tag[p], p + 1);
                if (end != std::string_view::npos) {
                    return Unescape(tag.substr(p + 1, end - p - 1));
                }
            }
            // The first real attribute of that name decides: an unquoted or unclosed value gives
            // nothing, without searching further.
            return std::nullopt;
        }
        at += name.size();
    }
    return std::nullopt;
}

// The text of the first <name>...</name> in `body`.
std::optional<std::string> Element(std::string_view body, std::string_view name) {
    std::string open = "<";
    open.append(name).append(">");
    std::string close = "</";
    close.append(name).append(">");
    // Only a bare open tag matches; "<desc lang=...>" is not found.
    const std::size_t start = body.find(open);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    // The close is looked for after the open, so an earlier stray close tag is not taken.
    const std::size_t end = body.find(close, start + open.size());
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return Unescape(body.substr(start + open.size(), end - start - open.size()));
}

// The number after `word` in a description ("heading 274, passes 3").
std::optional<double> After(std::string_view text, std::string_view word) {
    const std::size_t at = text.find(word);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = text.substr(at + word.size());
    // The number runs to the next comma, semicolon or newline, or to the end: in "heading 274,
    // passes 3", "heading " yields "274".
    const std::size_t end = rest.find_first_of(",;\n");
    return settings::ParseNumber(rest.substr(0, end));
}

// Whether one of the description's comma-separated items is `word` itself
// ("heading 274, passes 3, learned, last seen ..."), not a longer text
// that holds it.
bool HasItem(std::string_view text, std::string_view word) {
    // The `<=` also visits the text after the last comma, which may be empty.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        std::string_view item = text.substr(at, end - at);
        item.remove_prefix(std::min(item.find_first_not_of(' '), item.size()));
        // When the item is all spaces, find_last_not_of gives npos, and npos + 1 wraps to 0,
        // leaving it empty.
        item = item.substr(0, item.find_last_not_of(' ') + 1);
        // Whole items only: "unlearned" does not count as "learned".
        if (item == word) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

}  // namespace

std::string ExportGpx(const std::vector<Lockout>& lockouts) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"Veltra Scope\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    for (const Lockout& l : lockouts) {
        const std::string band(BandName(l.band));
        // Six decimal places for latitude and longitude; ImportGpx reads them back from these
        // attributes.
        out.append("  <wpt lat=\"").append(FixedNumber(l.place.latitude, 6));
        out.append("\" lon=\"").append(FixedNumber(l.place.longitude, 6)).append("\">\n");
        if (const std::string t = IsoTime(l.firstSeen); !t.empty()) {
            out.append("    <time>").append(t).append("</time>\n");
        }
        out.append("    <name>").append(band).append(" lockout</name>\n");
        // The description is written as "heading H, passes P, user|learned, last seen T", which is
        // exactly what After, HasItem and the "last seen " lookup in ImportGpx read back.
        out.append("    <desc>");
        if (l.heading) {
            out.append("heading ").append(FixedNumber(*l.heading, 0)).append(", ");
        }
        out.append("passes ").append(std::to_string(l.passes)).append(", ");
        // Writing "user" keeps the item list complete, although the import treats anything not
        // marked "learned" as the user's.
        out.append(l.origin == Origin::User ? "user" : "learned");
        if (const std::string t = IsoTime(l.lastSeen); !t.empty()) {
            out.append(", last seen ").append(t);
        }
        out.append("</desc>\n");
        out.append("    <type>").append(band).append("</type>\n");
        out.append("  </wpt>\n");
    }
    out.append("</gpx>\n");
    return out;
}

Imported ImportGpx(std::string_view text) {
    Imported result;
    // Text that never mentions "<gpx" is refused as a whole; with a "<gpx" but no waypoints, the
    // result is empty with no error.
    if (text.find("<gpx") == std::string_view::npos) {
        result.error = "not a GPX file";
        return result;
    }
    std::size_t at = 0;
    while ((at = text.find("<wpt", at)) != std::string_view::npos) {
        const std::size_t tagEnd = text.find('>', at);
        // A waypoint tag that never closes is counted once as skipped, and the scan stops.
        if (tagEnd == std::string_view::npos) {
            ++result.skipped;
            break;
        }
        const std::string_view tag = text.substr(at, tagEnd - at);
        std::string_view body;
        // A self-closing waypoint has no body, so only its lat and lon are read and its band is
        // left empty.
        if (tag.ends_with('/')) {
            at = tagEnd + 1;
        } else {
            const std::size_t close = text.find("</wpt>", tagEnd);
            body = text.substr(tagEnd + 1, close == std::string_view::npos ? std::string_view::npos
                                                                           : close - tagEnd - 1);
            // Without a "</wpt>", the body runs to the end of the text and the scan stops there; 6
            // is the length of "</wpt>".
            at = close == std::string_view::npos ? text.size() : close + 6;
        }
        const auto lat = Attribute(tag, "lat");
        const auto lon = Attribute(tag, "lon");
        const auto latitude = lat ? settings::ParseNumber(*lat) : std::nullopt;
        const auto longitude = lon ? settings::ParseNumber(*lon) : std::nullopt;
        if (!latitude || !longitude) {
            ++result.skipped;
            continue;
        }
        Lockout l;
        l.place = {*latitude, *longitude};
        const std::string desc = Element(body, "desc").value_or("");
        l.heading = After(desc, "heading ");
        if (!l.heading) {
            // When the description holds no heading, a <course> element supplies it.
            if (auto course = Element(body, "course")) {  // GPX 1.0
                l.heading = settings::ParseNumber(*course);
            }
        }
        // A missing or unreadable pass count is 0; any value is clamped to [0, 1e6] before the
        // cast to int.
        l.passes = static_cast<int>(std::clamp(After(desc, "passes ").value_or(0), 0.0, 1e6));
        l.origin = HasItem(desc, "learned") ? Origin::Learned : Origin::User;
        // No readable <time> leaves firstSeen at 0, the unknown time that IsoTime writes as
        // nothing.
        l.firstSeen = ParseIsoTime(Element(body, "time").value_or("")).value_or(0);
        const std::size_t seen = desc.find("last seen ");
        l.lastSeen =
            seen == std::string::npos
                ? l.firstSeen
                : ParseIsoTime(std::string_view(desc).substr(seen + 10, 20)).value_or(l.firstSeen);
        std::string band = Element(body, "type").value_or("");
        // A <type> that names no band gives way to the first word of <name>; when that names no
        // band either, the band is left empty.
        if (band.empty() || !BandFromName(band)) {
            // "K lockout", "X door opener": the band leads the name.
            const std::string name = Element(body, "name").value_or("");
            const std::string word = name.substr(0, name.find(' '));
            band = BandFromName(word) ? word : "";
        }
        // AddRow takes the row with its band text; the lockout is not appended here.
        AddRow(result, band, l);
    }
    return result;
}

}  // namespace veltra::lockouts
