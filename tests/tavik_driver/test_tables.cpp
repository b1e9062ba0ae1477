// Tests of tavik's text tables: exact file contents, field edges, record reversion beyond the
// repeat counts, replacement of an existing file and argument checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavik/driver/tables.h"
#include "tests/tavik_kernel/thread_count.h"
#include "tests/textio/temp_folder.h"
#include "textio/io.h"

namespace {

using tavik::Matrix;
using tavik::ModelBlock;
using tavik::TableTitle;
using tavik::YearField;

// Marks line ends so that trailing blanks show in failure messages.
std::string marked(const std::string& s) {
  std::string out;
  // A newline becomes ";" plus the newline, so "ab \n" turns into "ab ;\n" and a last line without
  // its newline shows up by its absent semicolon.
  for (char c : s) out += c == '\n' ? std::string(";\n") : std::string(1, c);
  return out;
}

// Fills in storage order, one column after another: for 3 rows and 2 columns, elements 0 to 2 are
// the first column and 3 to 5 the second. The loop runs over the list, not the matrix, so the list
// must not hold more than rows * cols values.
Matrix<float> matrix(int rows, int cols, const std::vector<float>& column_major) {
  Matrix<float> m(rows, cols);
  for (std::size_t e = 0; e < column_major.size(); ++e) m.data()[e] = column_major[e];
  return m;
}

class Tables : public ::testing::Test {
 protected:
  // Units are global state that outlives a test, so they are reset here, even after a test whose
  // write threw midway.
  void TearDown() override { textio::reset_units(); }
  std::string path(const std::string& name) const { return folder_.path(name); }
  std::string read(const std::string& name) const { return folder_.read(name); }
  bool exists(const std::string& name) const { return std::filesystem::exists(folder_.path(name)); }
  textio_test::TempFolder folder_;
};

// Years 1901-1903, two columns; values at the f8.3 rounding edges.
const std::vector<float> kTwoColumns = {1.5f, -0.25f, 99.9995f, 0.0005f, -0.0005f, -99.999f};

// An empty title writes no title line, so the header comes first. The float nearest 99.9995 lies
// slightly below it and prints as 99.999, while the one nearest 0.0005 lies slightly above and
// prints as 0.001.
TEST_F(Tables, RawYearByColumnTableHasHeaderAndFiveCharacterYears) {
  const Matrix<float> x = matrix(3, 2, kTwoColumns);
  tavik::write_year_by_column_table(path("raw.txt"), {}, YearField::Five, x, 1901, 3, 2);
  EXPECT_EQ(marked(read("raw.txt")),
            " year       1       2;\n"
            " 1901   1.500   0.001;\n"
            " 1902  -0.250  -0.001;\n"
            " 1903  99.999 -99.999;\n");
}

TEST_F(Tables, TitledYearByColumnTableFillsTheTitleNumbers) {
  // A matrix with more rows and columns than printed: only the given counts appear.
  Matrix<float> x(200, 5, 7.0f);
  // The rest of the matrix stays 7, so a writer that stepped through storage by the 3 printed
  // years instead of the 200 stored rows would print 7.000 in the second column.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) x(i, j) = kTwoColumns[static_cast<std::size_t>(j * 3 + i)];
  // The title's years are passed in, not derived from the table: it says 1901 - 1950 although the
  // lines run from 1901 to 1903.
  tavik::write_year_by_column_table(path("wht.txt"),
                                    {tavik::kPrewhitenedPredictorsTitle, {1901, 1950}},
                                    YearField::BlankAndFour, x, 1901, 3, 2);
  EXPECT_EQ(marked(read("wht.txt")),
            " Prewhitened predictor variables -- ar model period: 1901 - 1950;\n"
            " year       1       2;\n"
            " 1901   1.500   0.001;\n"
            " 1902  -0.250  -0.001;\n"
            " 1903  99.999 -99.999;\n");
}

TEST_F(Tables, TitleFieldsAndTitlesWithoutNumbers) {
  const Matrix<float> x(1, 1, 0.0f);
  // Writes a one-value table under the given title, checks that what follows the title line does
  // not depend on it, and returns the title line without its newline. The same file name is
  // reused, so each call relies on the previous table being replaced.
  const auto first_line = [&](const TableTitle& title) {
    tavik::write_year_by_column_table(path("t.txt"), title, YearField::BlankAndFour, x, 1, 1, 1);
    const std::string t = read("t.txt");
    EXPECT_EQ(t.substr(t.find('\n')), "\n year       1\n    1   0.000\n");
    return t.substr(0, t.find('\n'));
  };
  // Title numbers have four characters: -999 just fits, while 12345 does not and becomes four
  // asterisks instead of widening the line.
  EXPECT_EQ(first_line({tavik::kPrewhitenedPredictandsTitle, {-999, 12345}}),
            " Prewhitened predictand variables -- ar model period: -999 - ****");
  EXPECT_EQ(first_line({tavik::kPredictandScoresTitle, {}}),
            " retained principal component scores of predictands");
  EXPECT_EQ(first_line({tavik::kScreenedPredictorsTitle, {7}}),
            " screened predictors used in pcr for predictand:    7");
  EXPECT_EQ(first_line({tavik::kPredictorScoresTitle, {1000}}),
            " predictor principal component scores for predictand: 1000");
}

// Both year styles take five characters, but BlankAndFour spends the first on a fixed blank. So
// -9999 and 10000 fit under Five, while -1000 and 10000 already overflow under BlankAndFour.
// Values have eight characters with three decimals, hence the limits 9999.999 and -999.999.
// Overflow fills that field alone with asterisks and leaves its neighbour intact.
TEST_F(Tables, YearAndValueFieldEdges) {
  struct Case {
    YearField field;
    int year;
    float value;
    std::string line;
  } cases[] = {
      {YearField::Five, -9999, 0.0f, "-9999   0.000"},
      {YearField::Five, 10000, 0.0f, "10000   0.000"},
      {YearField::Five, -10000, 0.0f, "*****   0.000"},
      {YearField::Five, 9999, 9999.999f, " 99999999.999"},
      {YearField::BlankAndFour, -999, 1.0f, " -999   1.000"},
      {YearField::BlankAndFour, -1000, 1.0f, " ****   1.000"},
      {YearField::BlankAndFour, 10000, 1.0f, " ****   1.000"},
      {YearField::BlankAndFour, 9999, 10000.0f, " 9999********"},
      {YearField::BlankAndFour, 1, -999.999f, "    1-999.999"},
      {YearField::BlankAndFour, 1, -1000.0f, "    1********"},
      {YearField::BlankAndFour, 1, -999.9995f, "    1********"},  // rounds to -1000.000
  };
  for (const Case& c : cases) {
    const Matrix<float> x(1, 1, c.value);
    tavik::write_year_by_column_table(path("e.txt"), {}, c.field, x, c.year, 1, 1);
    // The expected line is also the failure message, which tells the cases apart, as they share
    // one file name and one loop.
    EXPECT_EQ(read("e.txt"), " year       1\n" + c.line + "\n") << c.line;
  }
}

// The two counts act independently: with no columns the year lines are still written, and with no
// years the header still lists its columns.
TEST_F(Tables, NoColumnsOrNoYears) {
  const Matrix<float> x(3, 2, 1.0f);
  tavik::write_year_by_column_table(path("a.txt"), {}, YearField::Five, x, 1901, 2, 0);
  EXPECT_EQ(read("a.txt"), " year\n 1901\n 1902\n");
  // A negative count prints nothing, as an empty loop would.
  tavik::write_year_by_column_table(path("b.txt"), {}, YearField::BlankAndFour, x, 1901, -1, 2);
  EXPECT_EQ(read("b.txt"), " year       1       2\n");
  tavik::write_year_by_column_table(path("c.txt"), {}, YearField::BlankAndFour, x, 1901, 1, -3);
  EXPECT_EQ(read("c.txt"), " year\n 1901\n");
}

// The list holds zero-based matrix columns, and its length sets how many are printed. The header
// numbers them by position: {2, 0} gives the third column (5, 6) under 1 and the first (1, 2)
// under 2.
TEST_F(Tables, ListedColumnsAreWrittenInListOrder) {
  const Matrix<float> x = matrix(2, 3, {1, 2, 3, 4, 5, 6});
  const std::vector<int> columns = {2, 0};
  tavik::write_year_by_column_table(path("s.txt"), {tavik::kScreenedPredictorsTitle, {4}},
                                    YearField::BlankAndFour, x, columns, 1950, 2);
  EXPECT_EQ(marked(read("s.txt")),
            " screened predictors used in pcr for predictand:    4;\n"
            " year       1       2;\n"
            " 1950   5.000   1.000;\n"
            " 1951   6.000   2.000;\n");
}

// The header's fixed part " var    lon    lat" has 18 characters, but a line's number, longitude
// and latitude take 4 + 8 + 7 = 19. Correcting that offset would change the file format this test
// pins down.
TEST_F(Tables, LoadingsTableHeaderStandsOneColumnLeftOfItsLoadings) {
  // The last loading, 1000.000, fills all eight characters and so touches its neighbour: 0.123 and
  // 1000.000 print as "0.1231000.000".
  const Matrix<float> loadings = matrix(2, 3, {0.7071f, -0.7071f, 0.5f, 0.123456f, -1.0f, 1000.0f});
  // Coordinates have two decimals: 179.999 rounds up to 180.00, the float nearest -9.995 falls
  // just short of the tie and gives -9.99, and -0.005 gives -0.00 with its sign kept.
  const Matrix<float> coords = matrix(3, 2, {-120.5f, -9.995f, 179.999f, 35.25f, -0.005f, -89.5f});
  // Lines take the coordinates of rows 2 and 1 (screen's list), numbered by position.
  const std::vector<int> rows = {2, 1};
  tavik::write_loadings_table(path("l.txt"), {tavik::kPredictorLoadingsTitle, {12}}, loadings, 2, 3,
                              coords, rows);
  EXPECT_EQ(marked(read("l.txt")),
            " retained eigenvector loadings of predictors:   12;\n"
            " var    lon    lat       1       2       3;\n"
            "   1  180.00 -89.50   0.707   0.500  -1.000;\n"
            "   2   -9.99  -0.00  -0.707   0.1231000.000;\n");

  // Without a list every variable has its own coordinates.
  tavik::write_loadings_table(path("d.txt"), {tavik::kPredictandLoadingsTitle, {}}, loadings, 2, 1,
                              coords);
  EXPECT_EQ(marked(read("d.txt")),
            " retained eigenvector loadings of predictands;\n"
            " var    lon    lat       1;\n"
            "   1 -120.50  35.25   0.707;\n"
            "   2   -9.99  -0.00  -0.707;\n");
}

// The block comes before the title, one line per model. Predictand numbers are one-based, so 3
// takes the third row of the coordinates, and the same numbers head the columns in place of 1 and
// 2.
TEST_F(Tables, ReconstructionTableModelBlockCarriesTheModelsPredictands) {
  // Predictand 2 has no model: model 2 reconstructs predictand 3 and carries its coordinates.
  const Matrix<float> coords = matrix(3, 2, {-120.25f, 0.0f, 179.999f, 35.25f, 0.0f, -89.5f});
  // Values here have nine characters. The float nearest 99999.999 is 100000, which needs ten and
  // prints as asterisks like its neighbour below; -9999.999 takes exactly nine and -10000.000
  // overflows.
  const Matrix<float> recons = matrix(2, 2, {99999.999f, 100000.0f, -9999.999f, -10000.0f});
  const std::vector<std::int32_t> predictands = {1, 3};
  tavik::write_reconstruction_column_table(path("r.txt"), ModelBlock{predictands, coords},
                                           {tavik::kWhiteReconsTitle, {}}, predictands, recons,
                                           -9999, 2, 2);
  EXPECT_EQ(marked(read("r.txt")),
            "    1  -120.25   35.25;\n"
            "    3   180.00  -89.50;\n"
            " The WHITE reconstructions based on AR prewhitening:;\n"
            " year        1        3;\n"
            "-9999*********-9999.999;\n"
            "-9998******************;\n");
}

TEST_F(Tables, ReconstructionTableWithoutBlockNumbersTheModels) {
  // The matrix has 2500 rows but two years are asked for, so two data lines appear.
  const Matrix<float> recons = matrix(2500, 1, std::vector<float>(2500, 0.0625f));
  const std::vector<std::int32_t> models = {1};
  tavik::write_reconstruction_column_table(
      path("red.txt"), std::nullopt, {tavik::kReddenedReconsTitle, {}}, models, recons, 1, 2, 1);
  // 0.0625 is exact: the tie goes away from zero.
  EXPECT_EQ(marked(read("red.txt")),
            " The REDDENED reconstructions with AR persistence added back in:;\n"
            " year        1;\n"
            "    1    0.063;\n"
            "    2    0.063;\n");
}

// Tables of many values are formatted side by side, blocks of lines on worker threads, and
// written in line order: the same bytes on any number of threads.
TEST_F(Tables, LargeTablesAreTheSameOnAnyThreadCount) {
  const int years = 400, models = 600;  // 240 000 values
  Matrix<float> recons(years, models);
  // Values run from -140 to about 145.7, inside both field widths, and differ between neighbouring
  // years and models, so blocks written out of order would change the text.
  for (int k = 0; k < models; ++k)
    for (int t = 0; t < years; ++t)
      recons(t, k) = static_cast<float>((t * 37 + k * 11) % 2001) / 7.0f - 140.0f;
  // Odd numbers 1, 3, ... 1199 keep the model numbers distinct from the column positions.
  const std::vector<std::int32_t> numbers = [&] {
    std::vector<std::int32_t> v(models);
    for (int k = 0; k < models; ++k) v[k] = 2 * k + 1;
    return v;
  }();
  std::string first_recons, first_years;
  // One thread must come first, because its output is the reference for the run with eight.
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    tavik_test::ThreadCount tc(threads);
    tavik::write_reconstruction_column_table(path("rec.txt"), std::nullopt,
                                             {tavik::kReddenedReconsTitle, {}}, numbers, recons,
                                             1601, years, models);
    tavik::write_year_by_column_table(path("ybc.txt"), {}, YearField::Five, recons, 1601, years,
                                      models);
    const std::string rec = read("rec.txt"), ybc = read("ybc.txt");
    // The title line takes 64 characters and a newline. The header and each year line take 5 for
    // the year, 9 per model and a newline: 65 + 5406 * 401 = 2167871 bytes.
    EXPECT_EQ(rec.size(), 65u + (6u + 9u * models) * (years + 1));
    // No title here, and 8 characters per value: 4806 * 401 = 1927206 bytes.
    EXPECT_EQ(ybc.size(), (6u + 8u * models) * (years + 1));
    if (threads == 1) {
      first_recons = rec;
      first_years = ybc;
    } else {
      // Comparing inside EXPECT_TRUE keeps two strings of about two megabytes out of the failure
      // message, which EXPECT_EQ would print.
      EXPECT_TRUE(rec == first_recons);
      EXPECT_TRUE(ybc == first_years);
    }
  }
}

// Summary rows are taken by position, not by predictand number: 3 and 12345 print rows 0 and 1,
// and 12345 would lie far beyond the 3301 rows. The exact ties -120.125 and 35.125 round away from
// zero to -120.13 and 35.13.
TEST_F(Tables, VerificationSummaryTable) {
  Matrix<float> summary(3301, 10, 0.0f);
  const float row[10] = {-120.125f, 35.125f, 0.5f, -0.25f, 0.1234f, -0.0004f, 0, 0, 0, 0};
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 10; ++c) summary(k, c) = row[c];
  const std::vector<std::int32_t> predictands = {3, 12345};
  tavik::write_verification_summary_table(path("v.txt"), predictands, summary, 2);
  EXPECT_EQ(
      marked(read("v.txt")),
      "  Num    Lon    Lat     Crsq   MedRE   MedCE    Vrsq     RE      CE    MedRE   MedCE;\n"
      "    3 -120.13  35.13   0.500  -0.250   0.123  -0.000   0.000   0.000   0.000   0.000;\n"
      "12345 -120.13  35.13   0.500  -0.250   0.123  -0.000   0.000   0.000   0.000   0.000;\n");
  // With no predictands the table is still written, as its header alone.
  tavik::write_verification_summary_table(path("none.txt"), {}, summary, 0);
  EXPECT_EQ(
      read("none.txt"),
      "  Num    Lon    Lat     Crsq   MedRE   MedCE    Vrsq     RE      CE    MedRE   MedCE\n");
}

TEST_F(Tables, AnExistingFileIsReplacedEntirely) {
  // The old content is far longer than the new table, so a write that did not truncate would leave
  // a tail of z characters.
  folder_.write("x.txt", std::string(100000, 'z') + "\n");
  const Matrix<float> x(1, 1, 2.0f);
  tavik::write_year_by_column_table(path("x.txt"), {}, YearField::Five, x, 2000, 1, 1);
  EXPECT_EQ(read("x.txt"), " year       1\n 2000   2.000\n");
  const std::vector<std::int32_t> one = {1};
  tavik::write_verification_summary_table(path("x.txt"), one, Matrix<float>(1, 10, 0.0f), 1);
  EXPECT_EQ(
      read("x.txt").substr(read("x.txt").find('\n')),
      "\n    1    0.00   0.00   0.000   0.000   0.000   0.000   0.000   0.000   0.000   0.000\n");
  // The writers close their unit when done, which leaves it free for the next table.
  EXPECT_FALSE(textio::is_open(tavik::kTableUnit));
}

// Beyond 10000 columns a header record ends and the format starts again from its beginning,
// so the rest of the numbers follow a second " year" (or " var    lon    lat").
TEST_F(Tables, HeadersRevertAfterTenThousandColumns) {
  // The two counts lie on either side of the limit: 10000 columns must not start an empty second
  // record, and 10001 must move exactly one number into it.
  for (int n : {10000, 10001}) {
    // With zero years the file holds nothing but header records, so whatever follows the first
    // newline is the reverted part.
    const Matrix<float> x(0, n);
    tavik::write_year_by_column_table(path("h.txt"), {}, YearField::Five, x, 1, 0, n);
    const std::string h = read("h.txt");
    const std::string first = h.substr(0, h.find('\n'));
    EXPECT_EQ(first.size(), 5u + 8u * 10000u);
    EXPECT_EQ(first.substr(first.size() - 16), "    9999   10000");
    EXPECT_EQ(h.substr(first.size() + 1), n == 10000 ? "" : " year   10001\n");

    const Matrix<float> loadings(0, n);
    tavik::write_loadings_table(path("l.txt"), {}, loadings, 0, n, Matrix<float>(0, 2));
    const std::string l = read("l.txt");
    // The newline's position equals the length of the first record: 18 characters of fixed text
    // and 8 for each of the 10000 numbers.
    EXPECT_EQ(l.find('\n'), 18u + 8u * 10000u);
    EXPECT_EQ(l.substr(l.find('\n') + 1), n == 10000 ? "" : " var    lon    lat   10001\n");

    std::vector<std::int32_t> numbers(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) numbers[static_cast<std::size_t>(k)] = k + 1;
    tavik::write_reconstruction_column_table(path("r.txt"), std::nullopt, {}, numbers,
                                             Matrix<float>(0, n), 1, 0, n);
    const std::string r = read("r.txt");
    // Model numbers are nine characters wide here, so the first record has 5 + 90000 characters.
    EXPECT_EQ(r.find('\n'), 5u + 9u * 10000u);
    EXPECT_EQ(r.substr(r.find('\n') + 1), n == 10000 ? "" : " year    10001\n");
  }
}

// A data line beyond 10000 columns reverts to the year's integer field with a real value left,
// which no format run can write: a fatal I/O error, as in the compiled original's runtime.
TEST_F(Tables, DataLineBeyondTenThousandColumnsIsAFatalError) {
  const Matrix<float> x(1, 10001, 0.5f);
  EXPECT_THROW(
      tavik::write_year_by_column_table(path("d.txt"), {}, YearField::Five, x, 1, 1, 10001),
      textio::FatalIoError);
  // The failed write is cleared from the unit state before the same path is written again.
  textio::reset_units();
  const Matrix<float> y(1, 10000, 0.5f);
  tavik::write_year_by_column_table(path("d.txt"), {}, YearField::Five, y, 1, 1, 10000);
  const std::string d = read("d.txt");
  // Header and data line are equally long: 5 + 80000 characters and a newline, twice, or 160012
  // bytes.
  EXPECT_EQ(d.size(), (5u + 8u * 10000u + 1u) * 2u);
}

// Each call breaks one of the arrays' limits and names the same file, so the single check at the
// end shows that none of them created it.
TEST_F(Tables, CountsBeyondTheArraysAreRefusedBeforeTheFileIsTouched) {
  const Matrix<float> x(3, 2, 0.0f);
  const Matrix<float> coords(2, 2, 0.0f);
  const std::vector<std::int32_t> numbers = {1, 2, 3};
  const std::vector<std::int32_t> bad = {1, 3};
  const std::vector<int> bad_columns = {0, 2};
  // Four years are asked of a matrix with three rows; the next call asks for three columns where
  // there are two.
  EXPECT_THROW(tavik::write_year_by_column_table(path("f.txt"), {}, YearField::Five, x, 1, 4, 2),
               std::invalid_argument);
  EXPECT_THROW(tavik::write_year_by_column_table(path("f.txt"), {}, YearField::Five, x, 1, 3, 3),
               std::invalid_argument);
  // The years fit, but the list names zero-based column 2 of a matrix whose last column is 1.
  EXPECT_THROW(
      tavik::write_year_by_column_table(path("f.txt"), {}, YearField::Five, x, bad_columns, 1, 3),
      std::invalid_argument);
  // The loadings cover three variables, while the coordinates have two rows and no list redirects
  // the third.
  EXPECT_THROW(tavik::write_loadings_table(path("f.txt"), {}, x, 3, 2, coords),
               std::invalid_argument);
  // Years and models fit the matrix; the block fails because one-based predictand 3 has no row
  // among the two coordinates.
  EXPECT_THROW(tavik::write_reconstruction_column_table(path("f.txt"), ModelBlock{bad, coords}, {},
                                                        numbers, x, 1, 3, 2),
               std::invalid_argument);
  // Four models exceed both the two matrix columns and the three numbers given.
  EXPECT_THROW(tavik::write_reconstruction_column_table(path("f.txt"), std::nullopt, {}, numbers, x,
                                                        1, 3, 4),
               std::invalid_argument);
  // One row would be available, but a summary line needs ten columns and this matrix has two.
  EXPECT_THROW(tavik::write_verification_summary_table(path("f.txt"), numbers, x, 1),
               std::invalid_argument);
  EXPECT_FALSE(exists("f.txt"));
  EXPECT_FALSE(textio::is_open(tavik::kTableUnit));
}

}  // namespace
