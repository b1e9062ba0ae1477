// Year-by-column tables read back the way the other programs read them: as a series table (a
// free-form read of the names record and of one record per year) and as an atlas
// reconstruction file (first line skipped, then "(i5,12000f8.3)", lines that do not read
// skipped).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "tavik/driver/tables.h"
#include "tests/textio/temp_folder.h"
#include "textio/io.h"

namespace {

using tavik::Matrix;
using tavik::TableTitle;
using tavik::YearField;

constexpr int kUnit = 14;

// What an f8.3 field shows of a value, read back as a number (ties away from zero).
double shown(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

// A table of n_years x n_cols values drawn from [lo, hi], with the given edge values first.
Matrix<float> table(int n_years, int n_cols, float lo, float hi, const std::vector<float>& edges) {
  Matrix<float> m(n_years, n_cols);
  std::mt19937 gen(12345);
  std::uniform_real_distribution<float> draw(lo, hi);
  for (int e = 0; e < n_years * n_cols; ++e)
    m.data()[e] =
        static_cast<std::size_t>(e) < edges.size() ? edges[static_cast<std::size_t>(e)] : draw(gen);
  return m;
}

class TablesRoundTrip : public ::testing::Test {
 protected:
  void TearDown() override { textio::reset_units(); }
  textio_test::TempFolder folder_;
};

// Values above -100 and below 1000 leave a blank before every f8.3 field, so the untitled
// tables (raw and lagged) read free form as series tables: names "year", "1", "2", ...
TEST_F(TablesRoundTrip, UntitledTableReadsAsASeriesTable) {
  const int n_years = 40;
  const int n_cols = 7;
  const Matrix<float> m =
      table(n_years, n_cols, -99.9994f, 999.9994f,
            {-99.999f, 999.999f, -99.9994f, 999.9994f, 0.0f, -0.0004f, 0.0625f, -0.0625f});
  for (YearField field : {YearField::Five, YearField::BlankAndFour}) {
    const std::string file = folder_.path("series.txt");
    tavik::write_year_by_column_table(file, {}, field, m, 1001, n_years, n_cols);

    textio::open(kUnit, file, textio::OpenStatus::Old);
    std::vector<textio::Text> names(n_cols + 1, textio::Text(20));
    textio::read_free(kUnit, std::span<textio::Text>(names));
    EXPECT_EQ(names[0].view(), std::string("year") + std::string(16, ' '));
    for (int c = 1; c <= n_cols; ++c)
      EXPECT_EQ(names[static_cast<std::size_t>(c)].trimmed(), std::to_string(c));

    std::vector<double> record(n_cols + 1);
    int rows = 0;
    while (textio::try_read_free(kUnit, std::span<double>(record)).status !=
           textio::IoStatus::End) {
      ASSERT_LT(rows, n_years);
      EXPECT_EQ(record[0], 1001 + rows);
      for (int c = 0; c < n_cols; ++c)
        EXPECT_EQ(record[static_cast<std::size_t>(c + 1)], shown(m(rows, c)))
            << "year " << 1001 + rows << " column " << c + 1;
      ++rows;
    }
    EXPECT_EQ(rows, n_years);
    textio::close(kUnit);
  }
}

// Every variant reads as an atlas reconstruction file: the first line (title or header) is
// skipped, a titled table's header fails to read, and the data lines fill the fixed fields
// under "(i5,12000f8.3)" whatever their values within f8.3 (the full range -999.999 to
// 9999.999, where neighbouring fields touch).
TEST_F(TablesRoundTrip, EveryVariantReadsAsAnAtlasReconstructionFile) {
  const int n_years = 25;
  const int n_cols = 9;
  const Matrix<float> m = table(n_years, n_cols, -999.999f, 9999.999f,
                                {-999.999f, 9999.999f, 9999.999f, -999.999f, -100.0f, 1000.0f});
  struct Variant {
    TableTitle title;
    YearField field;
  };
  const Variant variants[] = {
      {{}, YearField::Five},
      {{}, YearField::BlankAndFour},
      {{tavik::kPrewhitenedPredictandsTitle, {1901, 1950}}, YearField::BlankAndFour},
      {{tavik::kPredictandScoresTitle, {}}, YearField::BlankAndFour},
  };
  for (const Variant& v : variants) {
    const std::string file = folder_.path("atlas.txt");
    tavik::write_year_by_column_table(file, v.title, v.field, m, -999, n_years, n_cols);

    textio::open(kUnit, file, textio::OpenStatus::Old);
    textio::Text line1(80);
    textio::read(kUnit, "(a)", line1);
    std::vector<float> row(12000);
    int rows = 0;
    int failed = 0;
    for (;;) {
      std::int32_t year = 0;
      const textio::IoResult r =
          textio::try_read(kUnit, "(i5,12000f8.3)", year, std::span<float>(row));
      if (r.status == textio::IoStatus::End) break;
      if (r.status == textio::IoStatus::Error) {
        ++failed;
        continue;
      }
      ASSERT_LT(rows, n_years);
      EXPECT_EQ(year, -999 + rows);
      for (int c = 0; c < n_cols; ++c)
        EXPECT_EQ(row[static_cast<std::size_t>(c)], static_cast<float>(shown(m(rows, c))))
            << "year " << year << " column " << c + 1;
      for (std::size_t c = n_cols; c < row.size(); ++c) ASSERT_EQ(row[c], 0.0f);
      ++rows;
    }
    EXPECT_EQ(rows, n_years);
    EXPECT_EQ(failed, v.title.format.empty() ? 0 : 1);  // only a titled table's header
    textio::close(kUnit);
  }
}

}  // namespace
