// Filling a list box from a listing.
#include "shell/ListingView.h"

#include "recordmodel/RecordModel.h"
#include "ui/ListBox.h"
#include "ui/Services.h"

namespace shell {

void showListing(ui::ListBox& list, const recordmodel::RecordListing& listing) {
  list.DeleteAllRows();
  const int fields = int(listing.fieldNames.size());
  if (fields == 0) return;  // nothing could be listed
  list.SetColumnCount(fields);
  list.AddRow(listing.fieldNames[0]);
  list.SetCellBold(list.LastIndex(), 0, true);
  for (int i = 1; i < fields; ++i) {
    list.SetCell(list.LastIndex(), i, listing.fieldNames[i]);
    list.SetCellBold(list.LastIndex(), i, true);
  }
  constexpr int rowsPerPass = 4096;  // a long list yields now and then, as long loops do
  for (int row = 0; row < listing.rowCount(); ++row) {
    if (row % rowsPerPass == rowsPerPass - 1) ui::Yield();
    list.AddRow(listing.cell(row, 0));
    for (int i = 1; i < fields; ++i) list.SetCell(list.LastIndex(), i, listing.cell(row, i));
  }
}

}  // namespace shell
