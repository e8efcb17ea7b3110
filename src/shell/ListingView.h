// A record number listing shown in a list box: every row removed, one column per field, a
// bold header row of the field names (an ordinary, selectable row), then one row per listed
// row in the engine's order. Used for idlist2 of the record window and the chooser's hidden
// idlist1.
#pragma once

namespace ui {
class ListBox;
}

namespace recordmodel {
struct RecordListing;
}

namespace shell {

void showListing(ui::ListBox& list, const recordmodel::RecordListing& listing);

}  // namespace shell
