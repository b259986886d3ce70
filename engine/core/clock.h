#pragma once
// The local wall clock, injectable: tests and the automation driver set or move it.
// Times are local calendar times with whole seconds, as the save store writes them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // Seconds since 0001-01-01 00:00:00 in the proleptic Gregorian calendar (no time zones).
    int64_t to_seconds() const;
    static DateTime from_seconds(int64_t seconds);
    // Days since 0001-01-01.
    int64_t day_number() const { return to_seconds() / 86400; }
    DateTime add_seconds(int64_t s) const { return from_seconds(to_seconds() + s); }
    DateTime date() const { return DateTime{year, month, day, 0, 0, 0}; }
    int day_of_week() const;  // 0 = Sunday

    // Formats with the tokens yyyy MM dd HH mm ss (everything else copied as is).
    std::string format(std::string_view pattern) const;
    // Parses exactly the given pattern; nullopt when the text does not match or the date is invalid.
    static std::optional<DateTime> parse(std::string_view text, std::string_view pattern);

    bool operator==(const DateTime&) const = default;
    auto operator<=>(const DateTime& o) const { return to_seconds() <=> o.to_seconds(); }
};

class Clock {
public:
    // The times a clock may show: what the save store's "yyyy-MM-dd HH:mm:ss" stamps can hold.
    static DateTime earliest() { return DateTime{1, 1, 1, 0, 0, 0}; }
    static DateTime latest() { return DateTime{9999, 12, 31, 23, 59, 59}; }
    static bool in_range(const DateTime& t);

    // The system's local time, unless the clock has been set; a set clock advances with real time
    // only when follow_real_time is on (the windowed game), so headless runs stay deterministic.
    DateTime now() const;
    // False (and the clock unchanged) for a time outside earliest()..latest().
    bool set(const DateTime& t);
    // False (and the clock unchanged) when the move would leave earliest()..latest().
    bool advance(int64_t seconds);
    // Called once a frame with the frame's unscaled time so a set clock moves forward in step; it stops
    // at latest().
    void tick(double unscaled_delta);
    void use_system_time() { set_ = false; }
    bool is_set() const { return set_; }

private:
    bool set_ = false;
    // While set: whole seconds since 0001-01-01, and the part of a second run since. Keeping the
    // fraction apart keeps small frame steps exact; added to a count of some 6e10 seconds they would
    // round away.
    int64_t seconds_ = 0;
    double fraction_ = 0;
};

// One per process: a restart keeps a clock the driver or a test set (engine/core/context.h says why).
Clock& clock();

}  // namespace eng
