// The run-description builder: the description's parser and the builder of
// the probe database it describes.
#pragma once

#include "run-description/description_parser.h"
#include "run-description/run_builder.h"
