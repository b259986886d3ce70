/*
 * Maps an ad precision to its fixed English name; Unknown and values outside the enumeration both
 * leave the switch and give "Unknown".
 */
#include "engine/platform/analytics_ad_value.h"

namespace eng {

std::string_view ad_precision_name(AdPrecision p) {
    switch (p) {
        case AdPrecision::Estimated:
            return "Estimated";
        case AdPrecision::PublisherProvided:
            return "PublisherProvided";
        case AdPrecision::Precise:
            return "Precise";
        case AdPrecision::Unknown:
            break;
    }
    return "Unknown";
}

}  // namespace eng
