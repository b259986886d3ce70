/*
 * Turns analytics and attribution calls into one-line JSON records. Both SDK classes build a
 * record the same way: a common head, then the details, then a text line that goes to the SDK's
 * own file and is afterwards moved into the log they share. The attribution side also has a
 * lifecycle: start() refuses until init() has accepted the key and app id, and it records the
 * start only once.
 */
#include "engine/platform/analytics_sdk.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace eng {
namespace {

using Json = nlohmann::ordered_json;

Json line_head(std::string_view sdk) {
    Json j;
    j["sdk"] = sdk;
    j["time"] = clock().now().format("yyyy-MM-dd HH:mm:ss");
    return j;
}

// Game texts may carry bytes that are not UTF-8; replace them rather than lose the event.
std::string dump_line(const Json& j) {
    // Indent -1 puts the whole record on one line, which a file of one record per line depends on.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

EventFile::EventFile(std::filesystem::path file) : path_(std::move(file)) {}

void EventFile::write(const std::string& line) {
    if (path_.empty() || failed_) return;
    // The file is opened on the first write, so an SDK that logs nothing creates no file. After a
    // failure failed_ stays set and later writes return at once.
    if (!out_.is_open()) {
        std::error_code ec;
        if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
        out_.open(path_, std::ios::app | std::ios::binary);
        if (!out_) {
            failed_ = true;
            log_error("analytics: cannot open " + path_.string() +
                      " for writing; events stay in memory only");
            return;
        }
    }
    out_ << line << '\n';
    out_.flush();
    if (!out_) {
        failed_ = true;
        log_error("analytics: writing " + path_.string() + " failed; events stay in memory only");
    }
}

AnalyticsSdk::AnalyticsSdk(AnalyticsEventLog& log, std::filesystem::path file)
    : log_(log), file_(std::move(file)) {}

void AnalyticsSdk::log_event(std::string_view name, const std::vector<AnalyticsParam>& params) {
    Json j = line_head("analytics");
    j["name"] = name;
    // Starting from an object makes an event without parameters write {} instead of null.
    Json p = Json::object();
    // A repeated name overwrites the earlier value.
    for (const AnalyticsParam& param : params)
        std::visit([&](const auto& v) { p[param.name] = v; }, param.value);
    j["params"] = std::move(p);
    std::string line = dump_line(j);
    file_.write(line);
    log_.append(std::move(line));
}

AttributionSdk::AttributionSdk(AnalyticsEventLog& log, std::filesystem::path file)
    : log_(log), file_(std::move(file)) {}

bool AttributionSdk::is_valid_dev_key(std::string_view key) {
    // The cast in the loop matters because isalnum is undefined for negative char values.
    if (key.size() != 22) return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool AttributionSdk::init(std::string dev_key, std::string app_id) {
    // Cleared first, so a refused call also undoes an earlier accepted one.
    initialised_ = false;
    if (!is_valid_dev_key(dev_key)) {
        log_error("attribution: setting \"appKey\" is not a 22-character alphanumeric key; SDK not started");
        return false;
    }
    if (app_id.empty()) {
        log_error("attribution: setting \"appID_Android\" is empty; SDK not started");
        return false;
    }
    dev_key_ = std::move(dev_key);
    app_id_ = std::move(app_id);
    initialised_ = true;
    return true;
}

bool AttributionSdk::start() {
    if (!initialised_) return false;
    if (started_) return true;
    started_ = true;
    Json j = line_head("attribution");
    j["start"] = Json{{"app_id", app_id_}};
    std::string line = dump_line(j);
    file_.write(line);
    log_.append(std::move(line));
    return true;
}

void AttributionSdk::log_event(std::string_view name, const Values& values) {
    Json j = line_head("attribution");
    j["name"] = name;
    Json p = Json::object();
    for (const auto& [key, value] : values) p[key] = value;
    j["params"] = std::move(p);
    std::string line = dump_line(j);
    file_.write(line);
    log_.append(std::move(line));
}

// An empty data_dir must stay an empty path; joining it would give a bare file name in the working
// directory.
AnalyticsSdks::AnalyticsSdks(const std::filesystem::path& data_dir)
    : analytics_(log_, data_dir.empty() ? std::filesystem::path{} : data_dir / "analytics_events.jsonl"),
      attribution_(log_, data_dir.empty() ? std::filesystem::path{} : data_dir / "attribution_events.jsonl") {
}

}  // namespace eng
