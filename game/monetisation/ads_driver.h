#pragma once
// The advertising driver commands: the `ads` command and the `ads` field of `state`.
//
//   ads fill FORMAT on|off|auto        every later load of FORMAT fills / fails / follows the rate
//   ads fail-show FORMAT on|off|auto   every later show of FORMAT fails / succeeds / follows the rate
//   ads reward                         the rewarded advert on screen earns its reward (or reports it
//                                      late for the one that just closed without it)
//   ads close | ads click              close / tap the advert on screen (or the banner)
//   ads consent accept|decline         answer the consent form on screen
//   ads consent reset                  forget the stored consent answer
//   ads consent error update|form|none force an error in the next update or form
//   ads views on                       show the advert views (consent form, house adverts, banner)
//   ads state                          print the `ads` state line
// FORMAT is banner, interstitial, rewarded or app_open. Commands act on GameAdvert::instance's SDKs.
#include <nlohmann/json.hpp>

namespace eng {
class Driver;
}

void RegisterMonetisationDriverCommands(eng::Driver& driver);
// The `ads` state: pacing, what is loaded and on screen, consent.
nlohmann::json AdsDriverState();
