/*
 * Holds the one settings object, built on the first call.
 */
#include "common/service_settings.h"

namespace orvane {

ServiceSettings& Services() {
  static ServiceSettings settings;
  return settings;
}

}  // namespace orvane
