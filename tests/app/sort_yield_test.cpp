// While the engine reads rows for sorting, the program yields once per row.
#include "db/Database.h"
#include "support/Fixture.h"
#include "support/Records.h"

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
