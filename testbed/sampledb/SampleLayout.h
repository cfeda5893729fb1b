#pragma once
// A testbed aid: while the environment variable KX_SAMPLE_LAYOUT names a file, the sample keeps
// there the screen rectangles of the named controls of every form it shows, so that a test
// driving the program from outside finds what to click and reads where things ended up
// (docs/formats/sample-layout.md). The file is replaced whole, never seen half written.

#include <QString>

namespace SampleLayout {

// The layout as the file holds it: for each shown form, in the screen's order of forms, a form
// line and a line per named control showing on it, in the order of the control tree.
QString Describe();
// Starts keeping the file named by KX_SAMPLE_LAYOUT up to date, a few times a second, rewritten
// only when the layout changed; nothing without the variable.
void Start();

} // namespace SampleLayout
