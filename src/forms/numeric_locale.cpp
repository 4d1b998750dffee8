/*
 * Resets one process-wide locale category; a later setlocale can override it.
 */
#include "forms/numeric_locale.h"

#include <clocale>

namespace orvane {

void KeepNumbersInTheCLocale() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace orvane
