// The parser: statement trees for the grammar's forms and the statement errors that arise
// before any name is looked up (codes 200, 201, 206 and 208 with their exact messages).
#include <gtest/gtest.h>

#include "db/sql/Parser.h"

namespace db::sql {
namespace {

// Parses statement texts with no database behind them, so each result depends on the text alone.
// This helper picks the entry point by the first token, parseSelect for SELECT and parseExecutable
// for the rest, and returns just the status, dropping the tree. The tests of valid statements call
// the parser themselves and inspect the tree it fills: a SelectStatement for queries, a variant
// for everything else. A new Parser is made for each text.
Status parseAny(const std::string& text) {
  Parser parser(text);
  // A separate Tokenizer reads the first token, so the parser itself still starts at the beginning
  // of the text.
  if (Token(Tokenizer(text).next()).isKeyword("SELECT")) {
    SelectStatement select;
    return parser.parseSelect(select);
  }
  Statement statement;
  return parser.parseExecutable(statement);
}

TEST(SqlParser, StatementErrors) {
  struct Case {
    std::string text;
    int code;
    std::string message;
  };
  // The message tells at which point parsing stopped. A missing word or sign mostly gives 200, but
  // inside a primary key list it gives 201 with the same text. Key columns are matched against the
  // columns of the same statement, so an unknown or repeated one fails here without a catalog. A
  // bad first ORDER BY entry and a bad later one have different messages, and position 0 is
  // refused because positions start at 1.
  const Case cases[] = {
      {"CREATE TABLE t a int)", 200, "Expecting '('"},
      {"CREATE TABLE t (a varchar(10)", 200, "Expecting ',' or ')'"},
      {"CREATE TABLE t (a varchar(x1))", 201, "Invalid field constraint"},
      {"CREATE TABLE t (a char(10 b)", 200, "Expecting ')'"},
      {"CREATE TABLE t (a int)", 200, "Expecting field type"},
      {"CREATE TABLE t (a long text)", 200, "Expecting field type"},
      {"CREATE TABLE t (a integer not nul)", 200, "Expecting 'NULL'"},
      {"CREATE TABLE t (a integer b)", 200, "Expecting ',' or ')'"},
      {"CREATE TABLE t (a integer, primary (a))", 200, "Expecting 'KEY'"},
      {"CREATE TABLE t (a integer, primary key a)", 200, "Expecting '('"},
      {"CREATE TABLE t (a integer, primary key ('a'))", 201, "Invalid column name"},
      {"CREATE TABLE t (a integer, primary key (b))", 201, "Invalid column"},
      {"CREATE TABLE t (a integer, primary key (a, a))", 201, "Invalid column"},
      {"CREATE TABLE t (a integer, primary key (a b))", 201, "Expecting ',' or ')'"},
      {"CREATE TABLE t ()", 206, "CREATE TABLE requires at least one column defined"},
      {"CREATE TABLE t (primary key (a))", 206, "CREATE TABLE requires at least one column defined"},
      {"ALTER TABLE t ADD b boolean", 200, "Expecting field type"},
      {"ALTER TABLE t ADD b long varchar", 200, "Expecting field type"},
      {"INSERT t (a) VALUES (1)", 200, "Expecting 'INTO'"},
      {"INSERT INTO 't' (a) VALUES (1)", 201, "Invalid table name"},
      {"INSERT INTO t a VALUES (1)", 200, "Expecting '('"},
      {"INSERT INTO t (1) VALUES (1)", 201, "Invalid column name"},
      {"INSERT INTO t (a b) VALUES (1)", 200, "Expecting ')'"},
      {"INSERT INTO t (a) (1)", 200, "Expecting 'VALUES'"},
      {"INSERT INTO t (a) VALUES 1", 200, "Expecting '('"},
      {"INSERT INTO t (a) VALUES (1 2)", 200, "Expecting ')'"},
      {"INSERT INTO t (a, b) VALUES (1)", 208, "Mismatched INSERT columns"},
      {"UPDATE t a = 1", 200, "Expecting 'SET'"},
      {"UPDATE t SET a 1", 200, "Expecting '='"},
      {"UPDATE t SET 'a' = 1", 201, "Invalid column name"},
      {"UPDATE t SET a = 1 WERE a = 2", 200, "Expecting 'WHERE'"},
      {"DELETE t", 200, "Expecting 'FROM'"},
      {"DELETE FROM t WHERE a = 1 ANDD b = 2", 200, "Expecting 'AND' or 'OR'"},
      {"DELETE FROM t WHERE 1 = a", 201, "Invalid column/table identifier"},
      {"DELETE FROM t WHERE t.1 = a", 201, "Invalid column/table identifier"},
      {"DELETE FROM t WHERE a ! 1", 201, "Invalid operator"},
      {"DELETE FROM t WHERE a IS 1", 201, "Invalid operator"},
      {"DELETE FROM t WHERE a IS NOT 1", 201, "Invalid operator"},
      {"DELETE FROM t WHERE a NOT 1", 201, "Invalid operator"},
      {"SELECT", 201, "Invalid column/table name"},
      {"SELECT a b FROM t", 200, "Expecting ','"},
      {"SELECT 'a' FROM t", 201, "Invalid column/table name"},
      {"SELECT t.'a' FROM t", 201, "Invalid column name"},
      {"SELECT count(a) FROM t", 201, "Only COUNT(*) supported"},
      {"SELECT upper(a) FROM t", 201, "Unsupported SELECT function"},
      {"SELECT max(a FROM t", 200, "Expected ')'"},
      {"SELECT max(1) FROM t", 201, "Invalid column/table name"},
      {"SELECT max(t.1) FROM t", 201, "Invalid column name"},
      {"SELECT a FROM 't'", 201, "Invalid table name"},
      {"SELECT a FROM t x y", 200, "Expecting ','"},
      {"SELECT a FROM t ORDER a", 200, "Expecting 'BY'"},
      {"SELECT a FROM t ORDER BY 'a'", 201, "Invalid ORDER BY column"},
      {"SELECT a FROM t ORDER BY a, 'b'", 201, "Invalid column index"},
      {"SELECT a FROM t ORDER BY 0", 201, "Invalid column index"},
      {"SELECT a FROM t ORDER BY a GROUP BY a", 201, "ORDER BY can't be used in conjunction with GROUP BY"},
      {"SELECT a FROM t GROUP a", 200, "Expecting 'BY'"},
      {"SELECT a FROM t GROUP BY 1", 201, "Invalid GROUP BY column"},
      {"SELECT a FROM t GROUP BY a, b", 201, "Only single GROUP BY columns currently supported"},
  };
  for (const Case& c : cases) {
    Status status = parseAny(c.text);
    EXPECT_EQ(status.code(), c.code) << c.text;
    EXPECT_EQ(status.message(), c.message) << c.text;
  }
  // The helper would send this text to parseExecutable, so parseSelect is called directly to reach
  // its own check of the first word.
  Parser notSelect("DELETE FROM t");
  SelectStatement select;
  EXPECT_EQ(notSelect.parseSelect(select).message(), "Expected 'SELECT'");
}

TEST(SqlParser, CreateTableAsWritten) {
  // TEXT, URL and DATE serve as column names here, although DATE is also a type; the place in the
  // list decides which is meant.
  Parser parser("create table allpagestore(id  varchar,TEXT varchar, URL varchar(20) not null,DATE varchar)");
  Statement statement;
  ASSERT_TRUE(parser.parseExecutable(statement).isOk());
  // This refers into statement, which the second parse below fills again, so it must not be used
  // after that as the first table.
  auto& create = std::get<CreateTableStatement>(statement);
  EXPECT_EQ(create.table, "allpagestore");
  ASSERT_EQ(create.columns.size(), 4u);
  EXPECT_EQ(create.columns[3].name, "DATE");
  // The code is that of varchar, the declared type, and not one taken from the column's name.
  EXPECT_EQ(create.columns[3].type, 5);
  EXPECT_TRUE(create.columns[2].notNull);
  EXPECT_TRUE(create.primaryKey.empty());

  // The word after the closing parenthesis is accepted, so a successful parse does not prove that
  // the whole text was used.
  Parser keyed("CREATE TABLE k (a LONG VARBINARY, b SMALLINT, c BOOLEAN, PRIMARY KEY (c, A)) trailing");
  ASSERT_TRUE(keyed.parseExecutable(statement).isOk());
  auto& withKey = std::get<CreateTableStatement>(statement);
  EXPECT_EQ(withKey.columns[0].type, 16);
  // The key holds positions in the column list, in the order of the key: c is column 2, and A
  // finds column 0, a, regardless of case.
  EXPECT_EQ(withKey.primaryKey, (std::vector<size_t>{2, 0}));
}

TEST(SqlParser, StatementsTheDialectDoesNotRunDoNothing) {
  // Even a SELECT counts as nothing to run when it is given to parseExecutable; queries have their
  // own entry point.
  for (const char* text : {"DROP TABLE t", "CREATE INDEX i", "ALTER TABLE t DROP a", "", "SELECT * FROM t"}) {
    Parser parser(text);
    // Starting from a commit shows that the parser itself empties the statement. If it left the
    // old value in place, a caller reusing the variable would run that again.
    Statement statement = CommitStatement{};
    EXPECT_TRUE(parser.parseExecutable(statement).isOk()) << text;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(statement)) << text;
  }
}

TEST(SqlParser, ConditionsChainToTheRight) {
  // Five predicates joined by four links, mixing AND and OR without parentheses.
  Parser parser("DELETE FROM t WHERE a = 'x''y' AND b.c <= d.e OR f IS NOT NULL AND g NOT LIKE 'h%' OR k = abc");
  Statement statement;
  ASSERT_TRUE(parser.parseExecutable(statement).isOk());
  // The condition belongs to statement, which must outlive this reference.
  const Condition& condition = *std::get<DeleteStatement>(statement).where;
  ASSERT_EQ(condition.predicates.size(), 5u);
  using Link = Condition::Link;
  // Link i stands between predicates i and i + 1. The list is flat and keeps the written order, so
  // the tree does not group AND before OR.
  EXPECT_EQ(condition.links, (std::vector<Link>{Link::And, Link::Or, Link::And, Link::Or}));
  // A doubled quote inside a quoted text stands for one quote.
  EXPECT_EQ(condition.predicates[0].operand.text, "x'y");
  EXPECT_FALSE(condition.predicates[0].operand.isColumn);
  EXPECT_EQ(condition.predicates[1].column.written(), "b.c");
  EXPECT_EQ(condition.predicates[1].operand.column.written(), "d.e");
  EXPECT_EQ(condition.predicates[2].op, CompareOp::IsNotNull);
  EXPECT_EQ(condition.predicates[3].op, CompareOp::NotLike);
  // A bare word on the right side is a column, while the quoted text in the first predicate is a
  // value.
  EXPECT_TRUE(condition.predicates[4].operand.isColumn);
}

TEST(SqlParser, SelectClauses) {
  // x is no table of the FROM list, yet the statement parses, since names are not looked up at
  // this stage.
  Parser parser("SELECT *, t.*, x.a, COUNT(*), SUM(t.b) FROM tab t, other WHERE a = 1 ORDER BY 2 DESC, x.a ASC");
  SelectStatement select;
  ASSERT_TRUE(parser.parseSelect(select).isOk());
  using Kind = SelectItem::Kind;
  ASSERT_EQ(select.items.size(), 5u);
  EXPECT_EQ(select.items[0].kind, Kind::Star);
  EXPECT_EQ(select.items[1].kind, Kind::TableStar);
  EXPECT_EQ(select.items[2].column.written(), "x.a");
  EXPECT_EQ(select.items[3].kind, Kind::Count);
  EXPECT_EQ(select.items[4].column.written(), "t.b");
  ASSERT_EQ(select.from.size(), 2u);
  EXPECT_EQ(select.from[0].alias, "t");
  // A table without an alias keeps an empty one; its own name is not copied there.
  EXPECT_EQ(select.from[1].alias, "");
  ASSERT_EQ(select.orderBy.size(), 2u);
  // A number is kept as written, counted from 1, and is not turned into the column it points to.
  // The second entry is held by name instead.
  EXPECT_EQ(select.orderBy[0].position, 2);
  EXPECT_TRUE(select.orderBy[0].descending);
  EXPECT_EQ(select.orderBy[1].column.written(), "x.a");

  Parser grouped("select a, max(b) from t group by a");
  SelectStatement group;
  ASSERT_TRUE(grouped.parseSelect(group).isOk());
  // A single column is held here rather than a list, in keeping with the refusal of GROUP BY a, b
  // above.
  EXPECT_EQ(group.groupBy->name, "a");
}

}  // namespace
}  // namespace db::sql
