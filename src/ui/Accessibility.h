// What screen readers are told of the windows beyond what each widget tells by itself:
// a window is a frame (a movable modal one a dialog), not a filler; a control that lies
// outside its window's area, and so is never seen, is not in the tree; and a multi-line
// edit field is one text without inner parts (its viewport and scroll bars), whose
// characters are the ones the field holds (a paragraph separator stays one, where the
// document behind it would tell a line separator).
#pragma once

namespace ui {

// Installs the interfaces above; once per process, later calls do nothing.
void installAccessibility();

}  // namespace ui
