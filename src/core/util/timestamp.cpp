/*
 * Holds an instant as signed microseconds since the Unix epoch plus a UTC/local flag, and converts
 * between that and calendar fields. Calendar arithmetic works on whole seconds through
 * days-from-civil and civil-from-days conversions. The local offset comes from the C library for
 * the process time zone at the instant in question. parseIso8601 walks the text with a Cursor and
 * builds the instant through fromUtcFields or fromLocalFields; toIso8601Std goes back through
 * civilFromSeconds. Products and sums that take outside numbers saturate at the qint64 limits
 * instead of overflowing.
 */
#include "core/util/timestamp.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <limits>

namespace tovaka {

namespace {

constexpr qint64 kUsPerSecond = 1'000'000;
constexpr qint64 kLatest = std::numeric_limits<qint64>::max();
constexpr qint64 kEarliest = std::numeric_limits<qint64>::min();

// `value` times a positive `factor`, held at the ends of the range.
qint64 saturatedProduct(qint64 value, qint64 factor) {
    // Comparing against the limit divided by factor detects overflow before multiplying. With
    // factor 1000, any value above kLatest/1000 returns kLatest. The negative bound is checked the
    // same way.
    if (value > kLatest / factor) return kLatest;
    if (value < kEarliest / factor) return kEarliest;
    return value * factor;
}

qint64 saturatedSum(qint64 a, qint64 b) {
    // kLatest - b cannot overflow for a positive b, nor kEarliest - b for a negative b, so the
    // check is itself safe and a + b runs only when it fits.
    if (b > 0 && a > kLatest - b) return kLatest;
    if (b < 0 && a < kEarliest - b) return kEarliest;
    return a + b;
}

// Rounds toward negative infinity, unlike /. For floorDiv(-7, 2), division gives -3; the remainder
// -1 is nonzero and the signs differ, so the result is -4. Instants before the epoch therefore
// fall in the earlier second or day.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    y -= m <= 2;
    // era is the 400-year cycle, floored for negative years. 146097 is the day count of one cycle,
    // and 719468 moves the origin from the March-based year 0 to the epoch.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

// The instants whose UTC fields have a four-digit year: 0000-01-01T00:00:00Z to 9999-12-31T23:59:59.999999Z.
const qint64 kFirstUtcSecond = daysFromCivil(0, 1, 1) * 86400;
const qint64 kLastUtcSecond = daysFromCivil(10000, 1, 1) * 86400 - 1;

struct CivilFields {
    qint64 year;
    int month, day, hour, minute, second;
};

CivilFields civilFromSeconds(qint64 secs) {
    // floorDiv keeps rem in 0..86399 before the epoch. For example, secs -1 gives day -1 and rem
    // 86399, which reads as 23:59:59 of the previous day.
    qint64 days = floorDiv(secs, 86400);
    qint64 rem = secs - days * 86400;
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    return CivilFields{y + (m <= 2),
                       static_cast<int>(m),
                       static_cast<int>(d),
                       static_cast<int>(rem / 3600),
                       static_cast<int>((rem % 3600) / 60),
                       static_cast<int>(rem % 60)};
}

bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(qint64 y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

bool validFields(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    // The && chain checks month before daysInMonth indexes by it, so the order matters. Seconds
    // stop at 59, so 23:59:60 is refused. The year stays within the four digits that toIso8601
    // writes.
    return year >= 0 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && microsecond >= 0 &&
           microsecond < 1'000'000;
}

// Offset of local time from UTC, in seconds, at the given instant, in the process's time zone.
qint64 localOffsetAt(qint64 utcSeconds) {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    // localtime_r fills tm_gmtoff with the offset east of UTC for the process time zone, daylight
    // saving included. For example, it is 3600 one hour east.
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

class Cursor {
public:
    explicit Cursor(std::string_view s) : s_(s) {}
    bool atEnd() const { return i_ >= s_.size(); }
    char peek() const { return atEnd() ? '\0' : s_[i_]; }
    bool take(char c) {
        if (peek() != c) return false;
        ++i_;
        return true;
    }
    // Exactly n digits.
    bool digits(int n, int& out) {
        // Fails without moving when fewer than n characters remain or one of them is not a digit.
        if (i_ + static_cast<size_t>(n) > s_.size()) return false;
        int v = 0;
        for (int k = 0; k < n; ++k) {
            const char c = s_[i_ + k];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        i_ += n;
        out = v;
        return true;
    }
    // One or more digits; the first six are kept as microseconds, the rest are dropped.
    bool fraction(int& micros) {
        int count = 0;
        int v = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            // Example: "5" is padded to 500000. "1234567" keeps 123456 and drops the 7, truncating
            // rather than rounding.
            if (count < 6) v = v * 10 + (peek() - '0');
            ++count;
            ++i_;
        }
        if (count == 0) return false;
        for (int k = count; k < 6; ++k) v *= 10;
        micros = v;
        return true;
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

Timestamp Timestamp::fromMicrosecondsSinceEpoch(qint64 us, bool utc) {
    Timestamp t;
    t.us_ = us;
    t.utc_ = utc;
    return t;
}

Timestamp Timestamp::fromMillisecondsSinceEpoch(qint64 ms, bool utc) {
    return fromMicrosecondsSinceEpoch(saturatedProduct(ms, 1000), utc);
}

Timestamp Timestamp::fromSecondsSinceEpoch(qint64 s, bool utc) {
    return fromMicrosecondsSinceEpoch(saturatedProduct(s, kUsPerSecond), utc);
}

Timestamp Timestamp::addMicroseconds(qint64 us) const {
    return fromMicrosecondsSinceEpoch(saturatedSum(us_, us), utc_);
}

Timestamp Timestamp::addSeconds(qint64 s) const { return addMicroseconds(saturatedProduct(s, kUsPerSecond)); }

Timestamp Timestamp::systemNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return fromMicrosecondsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(now).count(), false);
}

std::optional<Timestamp> Timestamp::fromUtcFields(int year, int month, int day, int hour, int minute, int second,
                                                  int microsecond) {
    if (!validFields(year, month, day, hour, minute, second, microsecond)) return std::nullopt;
    // The fields are already validated, so secs stays within years 0..9999 and the multiplication
    // by a million cannot overflow.
    const qint64 secs = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                        hour * 3600 + minute * 60 + second;
    return fromMicrosecondsSinceEpoch(secs * kUsPerSecond + microsecond, true);
}

std::optional<Timestamp> Timestamp::fromLocalFields(int year, int month, int day, int hour, int minute, int second,
                                                    int microsecond) {
    if (!validFields(year, month, day, hour, minute, second, microsecond)) return std::nullopt;
    const qint64 wall = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                        hour * 3600 + minute * 60 + second;
    // Find the instant whose local wall clock reads `wall`: start from the offset at the wall time taken as UTC,
    // then correct once for a different offset on the other side of a transition.
    qint64 guess = wall - localOffsetAt(wall);
    // Example one hour east: for wall W, the first guess is W-3600, and the offset there is again
    // 3600, so the result is W-3600. Only a first guess across a transition changes the answer
    // here. A wall time skipped or repeated by a transition is not refused.
    const qint64 second_offset = localOffsetAt(guess);
    guess = wall - second_offset;
    return fromMicrosecondsSinceEpoch(guess * kUsPerSecond + microsecond, false);
}

std::optional<Timestamp> Timestamp::parseIso8601(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return parseIso8601(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::optional<Timestamp> Timestamp::parseIso8601(std::string_view text) {
    Cursor c(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
    // The date is required as exactly four, two and two digits. Time, seconds and fraction are
    // each optional, but only in that nesting; a date alone stays at midnight.
    if (!c.digits(4, year) || !c.take('-') || !c.digits(2, month) || !c.take('-') || !c.digits(2, day))
        return std::nullopt;
    if (c.take('T') || c.take(' ')) {
        if (!c.digits(2, hour) || !c.take(':') || !c.digits(2, minute)) return std::nullopt;
        if (c.take(':')) {
            if (!c.digits(2, second)) return std::nullopt;
            if (c.take('.') || c.take(',')) {
                if (!c.fraction(micros)) return std::nullopt;
            }
        }
    }
    std::optional<qint64> offsetSeconds;
    if (c.take('Z') || c.take('z')) {
        offsetSeconds = 0;
    } else if (c.peek() == '+' || c.peek() == '-') {
        const int sign = c.peek() == '-' ? -1 : 1;
        c.take(c.peek());
        int oh = 0, om = 0;
        if (!c.digits(2, oh)) return std::nullopt;
        // +HH:MM, +HHMM and a bare +HH at the end all parse. For +05 the text ends, so om stays 0;
        // anything else after the hours must be two digits.
        if (c.take(':')) {
            if (!c.digits(2, om)) return std::nullopt;
        } else if (!c.atEnd()) {
            if (!c.digits(2, om)) return std::nullopt;
        }
        // An hour above 23 or a minute above 59 is refused. +05:30 gives 19800 seconds.
        if (oh > 23 || om > 59) return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
    }
    // Any trailing character, such as a space or a second zone, makes the whole text invalid.
    if (!c.atEnd()) return std::nullopt;

    if (!offsetSeconds) return fromLocalFields(year, month, day, hour, minute, second, micros);
    const auto asUtc = fromUtcFields(year, month, day, hour, minute, second, micros);
    if (!asUtc) return std::nullopt;
    // The fields were in range before the offset; the instant is written back in UTC, so it must be in range
    // after it, or "9999-12-31T23:59:59-01:00" would come back as a year 10000 that no reader accepts.
    const Timestamp instant = asUtc->addSeconds(-*offsetSeconds);
    // Example: 10:00+05:30 becomes 04:30 UTC, because the offset is subtracted from the fields
    // read as UTC.
    const qint64 seconds = instant.secondsSinceEpoch();
    if (seconds < kFirstUtcSecond || seconds > kLastUtcSecond) return std::nullopt;
    return instant;
}

qint64 Timestamp::millisecondsSinceEpoch() const { return floorDiv(us_, 1000); }

qint64 Timestamp::secondsSinceEpoch() const { return floorDiv(us_, kUsPerSecond); }

std::string Timestamp::toIso8601Std() const {
    const qint64 secs = secondsSinceEpoch();
    // micros is always 0..999999 because secs is floored. For us_ = -1, secs is -1 and micros is
    // 999999, written as 23:59:59.999 followed by 999.
    const qint64 micros = us_ - secs * kUsPerSecond;
    // A local instant is shifted by the offset in force at that instant before being split into
    // fields, and it gets no zone suffix.
    const qint64 wall = utc_ ? secs : secs + localOffsetAt(secs);
    const CivilFields f = civilFromSeconds(wall);
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02d.%03lld", static_cast<long long>(f.year),
                          f.month, f.day, f.hour, f.minute, f.second, static_cast<long long>(micros / 1000));
    // Whole milliseconds print three fraction digits and anything finer prints six. 1500
    // microseconds gives .001500, while 2000 gives .002.
    if (micros % 1000 != 0)
        n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "%03lld",
                           static_cast<long long>(micros % 1000));
    std::string out(buf, static_cast<size_t>(n));
    if (utc_) out += 'Z';
    return out;
}

QString Timestamp::toIso8601() const { return QString::fromStdString(toIso8601Std()); }

QDateTime Timestamp::toQDateTime() const {
    // Digits below a millisecond are lost here, floored by millisecondsSinceEpoch. The flag picks
    // UTC or local time.
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), utc_ ? Qt::UTC : Qt::LocalTime);
}

}  // namespace tovaka
