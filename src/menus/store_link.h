#pragma once
// Links to an app's page in the phone's app store, built from the app's identifier.
#include <optional>
#include <string>
#include <string_view>

namespace sc {

// An app identifier as a package name: two or more dot-separated segments, each an ASCII
// letter followed by ASCII letters, digits or underscores ("com.maker.game").
bool IsPackageName(std::string_view identifier);

// Percent-encodes a URL query value: everything but ASCII letters, digits and "-._~".
std::string EncodeQueryValue(std::string_view value);

// The store's app-details page for the identifier, in English:
// "https://play.google.com/store/apps/details?id=<identifier>&hl=en". Nothing when the
// identifier is not a package name, so no link is ever built from a bad setting.
std::optional<std::string> StoreLink(std::string_view identifier);

}  // namespace sc
