// List boxes: rows, cells, bold cells, headings, column widths, selection, the error for a
// cell outside the list, and the DoubleClick and Change events.
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "support/Fixture.h"
#include "ui/ListBox.h"

namespace {

// Drives a list box of five columns through its own calls and through mouse events. Rows added to
// the box can be counted and read at once, while the Qt model behind the view receives them later
// in a batch, when events are processed or a row's place is asked for. Each test starts with an
// empty list in a shown window.
class ListBoxTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    list = new ui::ListBox(window, {"idlist", {0, 0, 370, 162}},
                           {.columnCount = 5, .hasHeading = true, .columnWidths = "10"});
    window.show();
  }
  ui::Window window{"Lists", {400, 300}, Qt::white, ui::Frame::Document};
  ui::ListBox* list = nullptr;
};

}  // namespace

TEST_F(ListBoxTest, RowsCellsAndSelection) {
  // An empty list has -1 as its last index, the same value that stands for no selection.
  EXPECT_EQ(list->LastIndex(), -1);
  list->AddRow("id");
  list->SetCellBold(0, 0, true);
  list->AddRow("12");
  list->SetCell(1, 2, "twelve");
  EXPECT_EQ(list->ListCount(), 2);
  EXPECT_EQ(list->LastIndex(), 1);
  EXPECT_EQ(list->Cell(1, 2), "twelve");
  // AddRow fills only the first column; the others read as empty until they are set.
  EXPECT_EQ(list->Cell(1, 4), "");
  EXPECT_TRUE(list->CellBold(0, 0));
  EXPECT_FALSE(list->CellBold(1, 0));

  EXPECT_EQ(list->ListIndex(), -1);
  EXPECT_EQ(list->Text(), "");
  list->SetListIndex(1);
  EXPECT_EQ(list->ListIndex(), 1);
  // Text() gives the first column of the selected row, and an empty string when none is selected.
  EXPECT_EQ(list->Text(), "12");
  list->SetListIndex(-1);
  EXPECT_EQ(list->ListIndex(), -1);

  list->DeleteAllRows();
  EXPECT_EQ(list->ListCount(), 0);
  EXPECT_EQ(list->LastIndex(), -1);
}

TEST_F(ListBoxTest, CellOutsideTheListIsAnError) {
  list->AddRow("1");
  // With one row and five columns, each pair lies just outside one edge: above, below, right and
  // left. Naming the type of the first pair lets the others be plain braces.
  for (auto [row, column] : {std::pair{-1, 0}, {1, 0}, {0, 5}, {0, -1}}) {
    EXPECT_THROW(list->Cell(row, column), ui::OutOfBoundsException) << row << "," << column;
    EXPECT_THROW(list->SetCell(row, column, "x"), ui::OutOfBoundsException);
  }
  // Unlike -1, which clears the selection, an index past the end is refused.
  EXPECT_THROW(list->SetListIndex(3), ui::OutOfBoundsException);
}

TEST_F(ListBoxTest, HeadingsAndColumnWidthsGivenAsText) {
  list->SetColumnWidths("1,85,35,150,85");
  const int expected[] = {1, 85, 35, 150};  // the last column takes the rest of the width
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(list->columnWidth(column), expected[column]) << column;
  list->SetHeading(1, "DATE");
  list->SetHeading(4, "KEY");
  EXPECT_EQ(list->Heading(0), "");
  EXPECT_EQ(list->Heading(1), "DATE");
  EXPECT_EQ(list->Heading(4), "KEY");
  EXPECT_FALSE(list->isHeaderHidden());
  // Entries count by position, so 40 still goes to the third column.
  list->SetColumnWidths(",x,40");  // entries without a number leave their column alone
  EXPECT_EQ(list->columnWidth(1), 85);
  EXPECT_EQ(list->columnWidth(2), 40);
}

TEST_F(ListBoxTest, DoubleClickAnywhereAndChangeOfSelection) {
  QSignalSpy doubleClicks(list, &ui::ListBox::DoubleClick);
  QSignalSpy changes(list, &ui::ListBox::Change);
  list->AddRow("1");
  list->AddRow("2");
  const QRect second = list->RowRect(1);
  // Mouse events go to the viewport, because that is where an item view receives them.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(list->ListIndex(), 1);
  EXPECT_EQ(changes.count(), 1);
  // Two rows do not reach down to y = 150, yet the double-click is still reported.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 150));  // below the rows
  EXPECT_EQ(doubleClicks.count(), 1);
}

TEST_F(ListBoxTest, RowsAddedTogetherReachTheViewInOneBatch) {
  // The spy watches the model, not the box, to count how often the view is told of new rows.
  QSignalSpy inserted(list->model(), &QAbstractItemModel::rowsInserted);
  for (int row = 0; row < 1000; ++row) list->AddRow(QString::number(row));
  EXPECT_EQ(list->ListCount(), 1000);
  EXPECT_EQ(list->Cell(999, 0), "999");
  QCoreApplication::processEvents();
  // Rows passed on one at a time would give 1000 signals.
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(list->model()->rowCount(), 1000);
  EXPECT_EQ(list->model()->index(999, 0).data().toString(), "999");
  // A row the view has not heard of yet is shown at once when it is asked for.
  list->AddRow("last");
  // No events are processed after AddRow here, so asking for the rectangle must itself bring the
  // waiting row into the view.
  EXPECT_TRUE(list->RowRect(1000).isValid());
  EXPECT_EQ(list->RowAt(list->RowRect(1000).center()), 1000);
}

TEST_F(ListBoxTest, SortingByAColumnKeepsTheSelectedRow) {
  for (const char* text : {"2", "10", "1", "b", "B"}) list->AddRow(text);
  list->SetCellBold(1, 0, true);
  list->SetListIndex(1);
  list->SortRows(0, Qt::AscendingOrder);  // as texts: "1" < "10" < "2" < "B" < "b"
  QStringList rows;
  for (int row = 0; row < list->ListCount(); ++row) rows << list->Cell(row, 0);
  EXPECT_EQ(rows, QStringList({"1", "10", "2", "B", "b"}));
  EXPECT_EQ(list->Text(), "10");
  // The bold mark belongs to the row of "10" and has to move with it.
  EXPECT_TRUE(list->CellBold(1, 0));
  list->SortRows(0, Qt::DescendingOrder);
  EXPECT_EQ(list->Cell(0, 0), "b");
  EXPECT_EQ(list->Text(), "10");
  // Descending gives b, B, 2, 10, 1, so the selected "10" moves from row 1 to row 3.
  EXPECT_EQ(list->ListIndex(), 3);
}
