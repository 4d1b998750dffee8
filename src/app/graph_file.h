// The files the graph is saved to: the graph data file of the plotted
// points ("Save Data To File") and the drawing as a PNG image or a PDF
// document.
//
// The graph data file is plain text, lines ended by "\r\n":
//   line 1  seven quoted fields, one blank apart: the probe database's path,
//           symbol, x-ray line, spectrometer, crystal, take-off and
//           kilovolts of the condition stored with the plotted points; in a
//           field a backslash stands as \\, a double quote as \" and a
//           control character (a line break, a tab ...) as \x and its two
//           hex digits, so the line is always one line of seven fields;
//   line 2  the column heads "Wt%" (right-aligned in 8) and "Cps*ZAF";
//   then    one line per graph point, weighting points included: x and y,
//           each right-aligned in 8 and followed by one blank.
// The points are read back from the graph, so the file holds what the last
// plot loaded into it.
//
// Every file is written through a temporary file in its folder (a scratch
// claim, common/replacing_file.h): an old file of the chosen name is
// replaced only when the new one is complete. What a save that was killed
// left is swept by the next save into that folder and, in the user data
// folder, by the next start.
#pragma once

#include <string>

#include "app/graph.h"

namespace orvane {

// Asks for the file (file kind "DAT") and writes the graph data file. A
// graph without points is the warning "No graph data to write to disk"
// titled "OrvaneWriteData", which leaves no file of the chosen name behind
// and an old one as it was.
void OrvaneSaveData(const Graph& graph);
// The graph data file's text.
std::string OrvaneWriteData(const Graph& graph);

// Asks for the file (file kind "PNG" or "PDF") and saves the drawing.
void OrvaneSaveGraph(Graph& graph, GraphImage kind);

// Removes the temporary files that saves killed before they were complete
// left in folder (by default the user data folder, where the save dialogs
// start): scratch claims that nobody holds, and nothing else.
void OrvaneSweepSavedFiles(const std::string& folder);
void OrvaneSweepSavedFiles();

}  // namespace orvane
