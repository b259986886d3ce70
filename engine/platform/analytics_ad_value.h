#pragma once
// The paid value an advertising SDK reports with each impression that earned money.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

enum class AdPrecision { Unknown, Estimated, PublisherProvided, Precise };

// "Unknown", "Estimated", "PublisherProvided", "Precise".
std::string_view ad_precision_name(AdPrecision p);

struct AdValue {
    int64_t micros = 0;  // amount in millionths of the currency unit
    AdPrecision precision = AdPrecision::Unknown;
    std::string currency_code = "USD";  // as the network reports it
    bool non_personalised = false;      // the advert was served without the player's data
};

}  // namespace eng
