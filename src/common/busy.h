// Long operations yield to the event loop so that their progress window can
// be cancelled; an event delivered during such a yield could start the same
// operation again. The guard refuses that second start.
#pragma once

#include <string>

#include "common/constants.h"
#include "common/error.h"

namespace orvane {

inline constexpr const char* kAlreadyInProgress =
    "Analysis calculation is already in progress, please try again later";

// Holds inProgress True for the guard's lifetime, also when the operation
// fails. Constructing it while inProgress is set throws the warning
// "Analysis calculation is already in progress, please try again later"
// titled with the refusing procedure.
class ReentryGuard {
 public:
  ReentryGuard(Flag& inProgress, const std::string& procedure) : m_flag(inProgress) {
    if (IsSet(m_flag)) Warn(procedure, kAlreadyInProgress);
    m_flag = kTrue;
  }
  ~ReentryGuard() { m_flag = kFalse; }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;

 private:
  Flag& m_flag;
};

}  // namespace orvane
