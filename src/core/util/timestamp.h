#pragma once

#include <QDateTime>
#include <QString>
#include <compare>
#include <optional>
#include <string_view>

namespace tovaka {

// A point in time with microsecond resolution that remembers whether it is meant as local time or UTC.
// QDateTime only keeps milliseconds, and the stored and exchanged forms need microseconds and the flag.
// A number of seconds or milliseconds may come from anywhere (a stored preference, a reply): the conversions and
// additions stop at the ends of the range instead of overflowing.
class Timestamp {
public:
    Timestamp() = default;  // the epoch, as UTC

    static Timestamp fromMicrosecondsSinceEpoch(qint64 us, bool utc = false);
    static Timestamp fromMillisecondsSinceEpoch(qint64 ms, bool utc = false);
    static Timestamp fromSecondsSinceEpoch(qint64 s, bool utc = false);
    // The current time from the system clock, as local time. Code that needs "now" takes a Clock instead.
    static Timestamp systemNow();

    // Local wall-clock fields in the process's time zone (TZ) to an instant. Returns nothing for invalid fields.
    static std::optional<Timestamp> fromLocalFields(int year, int month, int day, int hour = 0, int minute = 0,
                                                    int second = 0, int microsecond = 0);
    static std::optional<Timestamp> fromUtcFields(int year, int month, int day, int hour = 0, int minute = 0,
                                                  int second = 0, int microsecond = 0);

    // Reads "YYYY-MM-DD", optionally followed by "T" or a space and "HH:MM[:SS[.fraction]]", then an optional
    // "Z" or numeric offset (+HH, +HHMM, +HH:MM). With a zone the result is UTC, without it is local time.
    static std::optional<Timestamp> parseIso8601(std::string_view text);
    static std::optional<Timestamp> parseIso8601(const QString& text);

    qint64 microsecondsSinceEpoch() const { return us_; }
    qint64 millisecondsSinceEpoch() const;  // floored
    qint64 secondsSinceEpoch() const;       // floored: whole seconds as the database keeps them
    bool isUtc() const { return utc_; }

    Timestamp toUtc() const { return fromMicrosecondsSinceEpoch(us_, true); }
    Timestamp toLocal() const { return fromMicrosecondsSinceEpoch(us_, false); }
    Timestamp addMicroseconds(qint64 us) const;
    Timestamp addSeconds(qint64 s) const;

    // "YYYY-MM-DDTHH:MM:SS.mmm", then three more digits when the microseconds are not zero, then "Z" for UTC.
    QString toIso8601() const;
    std::string toIso8601Std() const;

    QDateTime toQDateTime() const;

    bool isAtSameMomentAs(const Timestamp& other) const { return us_ == other.us_; }
    // Equal means the same instant and the same local/UTC flag; ordering goes by instant only.
    bool operator==(const Timestamp& other) const { return us_ == other.us_ && utc_ == other.utc_; }
    std::strong_ordering operator<=>(const Timestamp& other) const { return us_ <=> other.us_; }

private:
    qint64 us_ = 0;
    bool utc_ = true;
};

}  // namespace tovaka
