// While the engine reads rows for sorting, the program yields once per row; a long listing
// yields while it fills its list box.
#include "db/Database.h"
#include "recordmodel/RecordModel.h"
#include "shell/ListingView.h"
#include "support/Fixture.h"
#include "support/Records.h"
#include "ui/ListBox.h"
#include "ui/Window.h"

TEST_F(AppTest, SortingInTheEngineYields) {
  int yields = 0;
  ui::services().yield = [&] { ++yields; };
  const QString path = programPath("sorted.rdb");
  makeRecordDatabase(path, {"3", "1", "2"});
  auto database = db::Database::Open(path.toStdString());
  ASSERT_TRUE(database);

  auto cursor = database->SQLSelect("select id from allpagestore order by id");
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->IdxField(1)->StringValue(), "1");
  EXPECT_GE(yields, 3);
}

TEST_F(AppTest, ALongListingYieldsWhileItFillsItsList) {
  recordmodel::RecordListing listing;
  listing.fieldNames = {"id"};
  for (int number = 1; number <= 20000; ++number) {
    listing.text += std::to_string(number);
    listing.ends.push_back(uint32_t(listing.text.size()));
  }
  ui::Window window{"list", {200, 200}, Qt::blue, ui::Frame::Document};
  auto& list = *new ui::ListBox(window, {"idlist2", {0, 0, 100, 100}}, {.hasHeading = true});
  int yields = 0;
  ui::services().yield = [&] { ++yields; };
  shell::showListing(list, listing);
  EXPECT_GE(yields, 2);
  ASSERT_EQ(list.ListCount(), 20001);
  EXPECT_EQ(list.Cell(0, 0), "id");
  EXPECT_EQ(list.Cell(20000, 0), "20000");
}
