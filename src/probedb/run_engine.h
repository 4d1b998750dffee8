// The matrix-correction engine's selections from the run in force: the one
// place where the model selections, the coefficient table, the empirical
// MAC and APF lists, the halogen option and the default take-off of the
// open probe database (or the start-up defaults and settings when none is
// open) reach an engine. Every caller fills its engine here before a
// set-up.
#pragma once

#include "physics/zaf_state.h"
#include "probedb/run_options.h"

namespace orvane {

// engine.Models and engine.Run := the run options in force (RunState), the
// program folder and the run's empirical lists (Emp). Changes nothing else
// of the engine.
void ZAFLoadRunSelections(ZAFEngine& engine);

// The individual model selections of run options (IMIP ... IELC), and
// back.
ZAFSelections RunModels(const RunOptions& run);
void SetRunModels(RunOptions& run, const ZAFSelections& models);

// IZAF := izaf and, for a preset 1..10, the individual model selections of
// the run options in force := the preset's, as choosing the preset does.
void RunApplyPreset(int16_t izaf);

}  // namespace orvane
