/*
 * Converts between calendar dates and a count of seconds, and runs a wall clock that can be set.
 * DateTime fields become seconds since 0001-01-01 through days_from_civil and come back through
 * floor_div and civil_from_days; ordering and range checks use that count. format and parse walk
 * the same six tokens. Until set or advance succeeds the clock reads system local time; after that
 * it holds its own count, which tick moves by whole seconds.
 */
#include "engine/core/clock.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace eng {
namespace {

bool is_leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

// Days from 0001-01-01 to the given civil date (Howard Hinnant's algorithm, shifted).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so January and February belong to the year before and a leap day
    // falls last, where it shifts no other month.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 0001-01-01 the shifted year is 0 and the day within it 306, so taking 306 off gives 0.
    return era * 146097 + static_cast<int64_t>(doe) - 306;  // 0001-01-01 is day 0
}

// The inverse of days_from_civil: day 0 becomes 306, which is March-based month 10, so January,
// and the year goes from 0 back to 1.
void civil_from_days(int64_t z, int& y, int& m, int& d) {
    z += 306;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Rounds down where / rounds toward zero, so one second before 0001-01-01 is day -1 with 86399
// seconds left, not day 0 with a negative time.
int64_t floor_div(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

int64_t DateTime::to_seconds() const {
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

DateTime DateTime::from_seconds(int64_t s) {
    DateTime t;
    const int64_t days = floor_div(s, 86400);
    int64_t rest = s - days * 86400;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest % 3600 / 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

int DateTime::day_of_week() const {
    // 0001-01-01 was a Monday.
    const int64_t d = day_number();
    // % can give a negative result, so 7 is added first; the 1 makes day 0 come out as 1, Monday.
    return static_cast<int>((d % 7 + 7 + 1) % 7);
}

std::string DateTime::format(std::string_view p) const {
    std::string out;
    char buf[8];
    for (size_t i = 0; i < p.size();) {
        auto token = [&](std::string_view t) { return p.substr(i, t.size()) == t; };
        if (token("yyyy")) {
            std::snprintf(buf, sizeof buf, "%04d", year);
            out += buf;
            i += 4;
        } else if (token("MM") || token("dd") || token("HH") || token("mm") || token("ss")) {
            const char c = p[i];
            const int v = c == 'M' ? month : c == 'd' ? day : c == 'H' ? hour : c == 'm' ? minute : second;
            std::snprintf(buf, sizeof buf, "%02d", v);
            out += buf;
            i += 2;
        } else {
            out += p[i++];
        }
    }
    return out;
}

std::optional<DateTime> DateTime::parse(std::string_view text, std::string_view p) {
    DateTime t;
    size_t j = 0;
    // Reads exactly n digits into v and moves j past them only on success; a short text or a sign
    // fails.
    auto digits = [&](size_t n, int& v) {
        if (j + n > text.size()) return false;
        v = 0;
        for (size_t k = 0; k < n; ++k) {
            const char c = text[j + k];
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            v = v * 10 + (c - '0');
        }
        j += n;
        return true;
    };
    for (size_t i = 0; i < p.size();) {
        auto token = [&](std::string_view tk) { return p.substr(i, tk.size()) == tk; };
        bool ok = true;
        if (token("yyyy")) {
            ok = digits(4, t.year), i += 4;
        } else if (token("MM")) {
            ok = digits(2, t.month), i += 2;
        } else if (token("dd")) {
            ok = digits(2, t.day), i += 2;
        } else if (token("HH")) {
            ok = digits(2, t.hour), i += 2;
        } else if (token("mm")) {
            ok = digits(2, t.minute), i += 2;
        } else if (token("ss")) {
            ok = digits(2, t.second), i += 2;
        } else {
            ok = j < text.size() && text[j] == p[i];
            ++i, ++j;
        }
        if (!ok) return std::nullopt;
    }
    if (j != text.size()) return std::nullopt;
    // Fields the pattern leaves out keep their defaults, so a time alone parses as a time on
    // 0001-01-01. The month is tested before days_in_month uses it as an index; 2023-02-29 fails
    // on 28 days.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

bool Clock::in_range(const DateTime& t) {
    const int64_t s = t.to_seconds();
    return s >= earliest().to_seconds() && s <= latest().to_seconds();
}

DateTime Clock::now() const {
    if (set_) return DateTime::from_seconds(seconds_);
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

bool Clock::set(const DateTime& t) {
    if (!in_range(t)) return false;
    set_ = true;
    seconds_ = t.to_seconds();
    fraction_ = 0;
    return true;
}

bool Clock::advance(int64_t seconds) {
    // An unset clock starts from the system time and counts as set from then on, so even
    // advance(0) stops it following the system.
    const int64_t base = set_ ? seconds_ : now().to_seconds();
    const int64_t lo = earliest().to_seconds(), hi = latest().to_seconds();
    // Compared without forming base + seconds, which could overflow.
    if (seconds > 0 ? seconds > hi - base : seconds < lo - base) return false;
    // use_system_time leaves the old fraction behind; it must not count towards the new start.
    if (!set_) fraction_ = 0;
    set_ = true;
    seconds_ = base + seconds;
    return true;
}

void Clock::tick(double unscaled_delta) {
    // The negated comparison drops NaN along with zero and negative steps.
    if (!set_ || !(unscaled_delta > 0)) return;
    fraction_ += unscaled_delta;
    // Sixty steps of 1/60 add up to a hair under 1: a second within a nanosecond counts as whole.
    constexpr double slack = 1e-9;
    if (fraction_ + slack < 1) return;
    const double whole = std::floor(fraction_ + slack);
    const int64_t hi = latest().to_seconds();
    // Compared as doubles before the cast below, since a huge step might not fit in int64_t.
    if (whole >= static_cast<double>(hi - seconds_)) {
        seconds_ = hi;
        fraction_ = 0;
        return;
    }
    seconds_ += static_cast<int64_t>(whole);
    // 1.25 gathered moves one second and keeps 0.25; when the slack completed the second, the
    // difference is just below 0, hence the max.
    fraction_ = std::max(0.0, fraction_ - whole);
}

Clock& clock() {
    static Clock c;
    return c;
}

}  // namespace eng
