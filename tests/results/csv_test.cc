/*
 * Exercises the CSV writer and reader, both against each other and against fixed text. csvRecord
 * turns fields into one line, and readCsv turns text into records that carry their fields and
 * starting line. The reader tells two endings apart from a clean one: a last record without its
 * line end, and a fault, which has a place and a message.
 */
#include "results/csv.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

// Leaves out the line numbers, so that records can be compared by content alone.
std::vector<Fields> fieldsOf(const CsvText& csv) {
  std::vector<Fields> fields;
  for (const CsvRecord& record : csv.records) fields.push_back(record.fields);
  return fields;
}

}  // namespace

TEST(Csv, FieldsAreQuotedAsRfc4180AsksAndReadBack) {
  struct Case {
    std::string name;
    std::string cell;
  };
  const Case cases[] = {{"plain", "plain"},
                        {"with,comma", "\"with,comma\""},
                        {"say \"hi\"", "\"say \"\"hi\"\"\""},
                        {"two\r\nlines", "\"two\r\nlines\""},
                        {"line\nfeed", "\"line\nfeed\""},
                        {"", ""}};
  for (const Case& c : cases) {
    const Fields row = {c.name, "x"};
    const std::string line = csvRecord(row);
    EXPECT_EQ(line, c.cell + ",x\r\n");
    // Reading the line twice over shows that the reader finds the start of the next record, even
    // after a quoted field that holds a line end.
    const CsvText read = readCsv(line + line);
    EXPECT_FALSE(read.lastRecordUnended) << c.name;
    EXPECT_FALSE(read.fault) << c.name;
    EXPECT_EQ(fieldsOf(read), (std::vector<Fields>{row, row})) << c.name;
  }
}

TEST(Csv, ALineCutShortIsTheLastRecordAndUnended) {
  const std::string whole = "a,b\r\n";
  struct Case {
    std::string text;
    std::size_t records;
    bool unended;
  };
  // A lone CR does not end a record, and inside an open quote CR LF belongs to the field, so both
  // leave the last record unended. Empty text has no record at all.
  const Case cases[] = {{"", 0, false},           {whole, 1, false},          {whole + "c", 2, true},
                        {whole + "c,", 2, true},  {whole + "c,d\r", 2, true}, {whole + "\"open\r\n", 2, true},
                        {whole + whole, 2, false}};
  for (const Case& c : cases) {
    const CsvText read = readCsv(c.text);
    EXPECT_EQ(read.records.size(), c.records) << c.text;
    EXPECT_EQ(read.lastRecordUnended, c.unended) << c.text;
  }
}

TEST(Csv, RecordsEndInCrLfOrLfAndKnowTheirLine) {
  const CsvText read = readCsv("a,b\nc,\"two\nlines\"\r\n\nd\n");
  EXPECT_FALSE(read.fault);
  EXPECT_FALSE(read.lastRecordUnended);
  EXPECT_EQ(fieldsOf(read), (std::vector<Fields>{{"a", "b"}, {"c", "two\nlines"}, {""}, {"d"}}));
  std::vector<std::size_t> lines;
  for (const CsvRecord& record : read.records) lines.push_back(record.line);
  EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 4, 5}));
}

TEST(Csv, AFaultStopsTheReadingAndIsPlaced) {
  struct Case {
    std::string text;
    std::size_t line;
    std::string what;
    std::size_t recordStart;
    std::size_t recordsBefore;
  };
  const Case cases[] = {{"a\nb\"c\n", 2, "a double quote inside an unquoted field", 2, 1},
                        {"a\n\"b\"c\n", 2, "text after a quoted field", 2, 1},
                        {"a\rb\n", 1, "a carriage return inside a field", 0, 0},
                        {"a\n\"b\nc", 2, "a quoted field is not closed", 2, 2}};
  for (const Case& c : cases) {
    const CsvText read = readCsv(c.text);
    ASSERT_TRUE(read.fault) << c.text;
    EXPECT_EQ(read.fault->line, c.line) << c.text;
    EXPECT_EQ(read.fault->what, c.what) << c.text;
    EXPECT_EQ(read.fault->recordStart, c.recordStart) << c.text;
    EXPECT_EQ(read.records.size(), c.recordsBefore) << c.text;
  }
}
