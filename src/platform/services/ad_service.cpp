/*
 * Gives the ad enumerations their log names and lets the null ad service answer a show or banner
 * request with a warning, so the request leaves a trace although nothing appears.
 */
#include "platform/services/ad_service.h"

#include "platform/core/log.h"

namespace sc {

const char* PlacementStateName(PlacementState state) {
  switch (state) {
    case PlacementState::Ready:
      return "Ready";
    case PlacementState::NotAvailable:
      return "NotAvailable";
    case PlacementState::Disabled:
      return "Disabled";
    case PlacementState::Waiting:
      return "Waiting";
    case PlacementState::NoFill:
      return "NoFill";
  }
  // Reached only by a value cast from outside the enumeration; without a default case, a compiler
  // can warn when a new state has no name here.
  return "?";
}

const char* ShowResultName(ShowResult result) {
  switch (result) {
    case ShowResult::Failed:
      return "Failed";
    case ShowResult::Skipped:
      return "Skipped";
    case ShowResult::Finished:
      return "Finished";
  }
  return "?";
}

void NullAdService::show(const std::string& placementId) {
  log::Warning("ads: no ad service; cannot show '" + placementId + "'");
}

void NullAdService::showBanner(const std::string& placementId) {
  log::Warning("ads: no ad service; cannot show the banner '" + placementId + "'");
}

}  // namespace sc
