#pragma once
// Analytics and attribution SDKs as local sinks.
//
// There is no outside service: every event becomes one JSON line
//   {"sdk":"analytics","time":"yyyy-MM-dd HH:mm:ss","name":NAME,"params":{...}}
// with the parameters in the order given. Each SDK appends its lines to its own file in the data
// directory (flushed per event, so a killed game loses nothing that was sent) and to one shared
// in-memory log, which the automation driver drains with take_events() to see both SDKs in order.
// Time stamps come from the injectable wall clock, so tests and driver runs are deterministic.
//
// The attribution SDK is started with a developer key and an app id taken from the settings. The key
// is a secret: it is checked and kept, but never written to a file, the event log or the text log.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/bounded_log.h"

namespace eng {

// One parameter of an analytics event: a text or a number.
struct AnalyticsParam {
    std::string name;
    std::variant<std::string, double> value;
};

// The shared in-memory log of both SDKs, oldest first.
class AnalyticsEventLog {
public:
    void append(std::string line) { lines_.push(std::move(line)); }
    // Everything recorded since the last call, oldest first (the newest BoundedLog::kMax; *dropped
    // counts the older ones let go).
    std::vector<std::string> take_events(size_t* dropped = nullptr) { return lines_.take(dropped); }

private:
    BoundedLog<std::string> lines_;
};

// Appends JSON lines to one file; a file that cannot be opened is reported once and skipped.
class EventFile {
public:
    explicit EventFile(std::filesystem::path file);  // empty path: no file
    void write(const std::string& line);
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::ofstream out_;
    bool failed_ = false;
};

class AnalyticsSdk {
public:
    AnalyticsSdk(AnalyticsEventLog& log, std::filesystem::path file);
    void log_event(std::string_view name, const std::vector<AnalyticsParam>& params);

private:
    AnalyticsEventLog& log_;
    EventFile file_;
};

class AttributionSdk {
public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    AttributionSdk(AnalyticsEventLog& log, std::filesystem::path file);
    // Keeps the key and the app id. A key that is not 22 letters or digits is reported (without
    // showing it) and the SDK stays unstarted; returns whether the settings are usable.
    bool init(std::string dev_key, std::string app_id);
    // Records the start (with the app id, never the key). False when init() refused the settings.
    bool start();
    bool is_started() const { return started_; }
    // Events are recorded whether or not the SDK has started (a real one would queue them).
    void log_event(std::string_view name, const Values& values);

    static bool is_valid_dev_key(std::string_view key);

private:
    AnalyticsEventLog& log_;
    EventFile file_;
    std::string dev_key_;
    std::string app_id_;
    bool initialised_ = false;
    bool started_ = false;
};

// Both SDKs and their shared log, as the app owns them.
class AnalyticsSdks {
public:
    // data_dir empty: memory only (tests). Files: analytics_events.jsonl, attribution_events.jsonl.
    explicit AnalyticsSdks(const std::filesystem::path& data_dir = {});
    AnalyticsSdk& analytics() { return analytics_; }
    AttributionSdk& attribution() { return attribution_; }
    std::vector<std::string> take_events() { return log_.take_events(); }

private:
    AnalyticsEventLog log_;
    AnalyticsSdk analytics_;
    AttributionSdk attribution_;
};

}  // namespace eng
