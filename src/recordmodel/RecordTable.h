// The record table allpagestore and every SQL text the program sends. Windows build no SQL;
// they take these texts or use the record operations of RecordModel.h.
#pragma once

#include <QString>
#include <cstdint>

namespace recordmodel {

inline constexpr char tableName[] = "allpagestore";

// Column names, in the order in which a record is filled.
inline constexpr char idColumn[] = "id";
inline constexpr char textColumn[] = "TEXT";
inline constexpr char keywordsColumn[] = "URL";
inline constexpr char dateColumn[] = "DATE";

// Creates the record table of a new database file (two blanks after "id" are part of it).
inline constexpr char createTableStatement[] =
    "create table allpagestore(id  varchar,TEXT varchar, URL varchar,DATE varchar)";

// The numbers of all records, in the order in which their rows were written.
inline constexpr char allRecordNumbersStatement[] = "Select id from allpagestore where id >0";

// Every row of the table with its columns in the order in which a record is filled.
inline constexpr char allRecordsStatement[] = "Select id, TEXT, URL, DATE from allpagestore";

// Every row of the table, in the column order the search reads them (Search.cpp).
inline constexpr char searchedColumnsStatement[] = "Select DATE, id, TEXT, URL from allpagestore";

// The one record with that number, all four columns.
QString recordStatement(int32_t number);

// The page text of record one, the welcome record of every new database.
inline constexpr char welcomeText[] =
    "Welcome to Clipnest! Visit our web site below for the latest info!";

}  // namespace recordmodel
