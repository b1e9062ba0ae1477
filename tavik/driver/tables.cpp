// tavik's four text tables, each written whole on unit 18 and closed.
#include "tavik/driver/tables.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "tavik/kernel/ordered_work.h"
#include "textio/io.h"

namespace tavik {

namespace {

using textio::Strided;

// A count below 1 prints nothing, as a loop from 1 to the count would.
int at_least_zero(int n) { return std::max(n, 0); }

// Every writer makes all its checks before it opens its file, so a bad count throws while an
// existing table of that name is still untouched and unit 18 is not left open. New checks belong
// before the open too.
void require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(std::string("table writer: ") + what);
}

// A negative n would wrap to a huge size, so the writers pass their counts through at_least_zero
// first.
std::size_t size_of(int n) { return static_cast<std::size_t>(n); }

// Row i of columns 0..n-1 of a column-major view as one item.
Strided<float> row_of(MatrixView<const float> m, int i, int n) {
  // Neighbours in a row lie one leading dimension apart: with ld 200, row 3 takes elements 3, 203,
  // 403 and so on. The const_cast is there because the item type holds a pointer to non-const
  // float; the writers here use the item only as output, and it copies nothing, so the matrix must
  // outlive the write.
  return {const_cast<float*>(m.data()) + i, size_of(n), m.ld()};
}

// Connects the file and writes the title line, if the table has one.
void begin_table(std::string_view file_name, const TableTitle& title) {
  textio::open(kTableUnit, file_name, textio::OpenStatus::Unknown);
  if (!title.format.empty())
    textio::write(kTableUnit, title.format, std::span<const std::int32_t>(title.numbers));
}

// The numbers 1 to n.
std::vector<std::int32_t> one_to(int n) {
  std::vector<std::int32_t> v(size_of(n));
  for (int c = 0; c < n; ++c) v[size_of(c)] = c + 1;
  return v;
}

// Values per item when lines are formatted side by side, and the values of a table from
// which that pays.
constexpr long kValuesPerItem = 20000;
// Counted in values, not lines: 2500 lines of 80 values reach the limit, 2500 lines of 79 (197500)
// are written by the plain loop.
constexpr long kSideBySideValues = 200000;

// Lines 0..n_lines-1 of `values_per_line` values each, written by write_line(i) in order.
// Large tables are formatted side by side on worker threads, blocks of lines at a time, and
// written in line order by the computation thread.
void write_lines(int n_lines, int values_per_line, const std::function<void(int)>& write_line) {
  // Lines without values count as one value each, which also keeps the division below from
  // dividing by zero.
  const long per_line = std::max(values_per_line, 1);
  const int threads = static_cast<long>(n_lines) * per_line >= kSideBySideValues
                          ? ordered_work_threads(n_lines)
                          : 1;
  if (threads <= 1) {
    for (int i = 0; i < n_lines; ++i) write_line(i);
    return;
  }
  // With 2500 lines of 300 values a block is 20000 / 300 = 66 lines, and the count rounded up is
  // 38 blocks, the last holding the remaining 58. A line of more than 20000 values still gets a
  // block of its own.
  const int block = static_cast<int>(std::max(1L, kValuesPerItem / per_line));
  const int n_blocks = (n_lines + block - 1) / block;
  // The first function formats a block while its output is captured; the second replays the
  // captures in block order, so the file matches the one the plain loop gives. Since write_line
  // may then run on several threads at once, it must not change anything the lines share.
  ordered_work(
      n_blocks, threads,
      [&](int b, int) {
        for (int i = b * block; i < std::min(n_lines, (b + 1) * block); ++i) write_line(i);
      },
      [](int, textio::Capture& output) { output.replay(); });
}

std::string_view year_line_format(YearField year_field) {
  // Both forms fill five columns, so the values start at column 6 either way and stand under the
  // i8 header numbers. The four-digit form has room for years from -999 to 9999 only.
  return year_field == YearField::Five ? "(i5,10000f8.3)" : "(1x,i4,10000f8.3)";
}

}  // namespace

void write_year_by_column_table(std::string_view file_name, const TableTitle& title,
                                YearField year_field, MatrixView<const float> values,
                                int first_year, int n_years, int n_cols) {
  n_years = at_least_zero(n_years);
  n_cols = at_least_zero(n_cols);
  require(n_cols == 0 || n_cols <= values.cols(), "more columns than the matrix has");
  // The leading dimension bounds the row index. Without columns no value is read, so any number of
  // years passes and the lines carry the year alone.
  require(n_years == 0 || n_cols == 0 || n_years <= values.ld(), "more years than the matrix has");

  begin_table(file_name, title);
  textio::write(kTableUnit, "(' year',10000i8)", one_to(n_cols));
  const std::string_view line = year_line_format(year_field);
  write_lines(n_years, n_cols, [&](int i) {
    textio::write(kTableUnit, line, std::int32_t{first_year + i}, row_of(values, i, n_cols));
  });
  textio::close(kTableUnit);
}

void write_year_by_column_table(std::string_view file_name, const TableTitle& title,
                                YearField year_field, MatrixView<const float> values,
                                std::span<const int> columns, int first_year, int n_years) {
  n_years = at_least_zero(n_years);
  const int n_cols = static_cast<int>(columns.size());
  // Order and repeats in the list are free: only the range of each entry is checked.
  for (int c : columns) require(c >= 0 && c < values.cols(), "a listed column outside the matrix");
  require(n_years == 0 || n_cols == 0 || n_years <= values.ld(), "more years than the matrix has");

  begin_table(file_name, title);
  // The header numbers are positions in the list, not matrix columns: for columns {4, 1} the heads
  // are 1 and 2, above the values of columns 4 and 1.
  textio::write(kTableUnit, "(' year',10000i8)", one_to(n_cols));
  const std::string_view line = year_line_format(year_field);
  // One buffer serves all lines, which is why this table keeps a plain loop: through write_lines,
  // several threads could overwrite it at the same time.
  std::vector<float> row(columns.size());
  for (int i = 0; i < n_years; ++i) {
    for (std::size_t c = 0; c < columns.size(); ++c) row[c] = values(i, columns[c]);
    textio::write(kTableUnit, line, std::int32_t{first_year + i}, row);
  }
  textio::close(kTableUnit);
}

void write_loadings_table(std::string_view file_name, const TableTitle& title,
                          MatrixView<const float> loadings, int n_vars, int n_components,
                          MatrixView<const float> coords, std::span<const int> coord_rows) {
  n_vars = at_least_zero(n_vars);
  n_components = at_least_zero(n_components);
  require(n_components == 0 || n_components <= loadings.cols(),
          "more components than the loadings matrix has");
  require(n_vars == 0 || n_components == 0 || n_vars <= loadings.ld(),
          "more variables than the loadings matrix has");
  require(coord_rows.empty() || coord_rows.size() >= size_of(n_vars),
          "fewer coordinate rows than variables");
  require(n_vars == 0 || coords.cols() >= 2, "coordinates need two columns");
  // This pass resolves the same rows as the writing loop below, so that a bad one is found before
  // the file is opened. The two mappings must stay alike.
  for (int v = 0; v < n_vars; ++v) {
    const int r = coord_rows.empty() ? v : coord_rows[size_of(v)];
    require(r >= 0 && r < coords.ld(), "a coordinates row outside the array");
  }

  begin_table(file_name, title);
  textio::write(kTableUnit, "(' var    lon    lat',10000i8)", one_to(n_components));
  for (int v = 0; v < n_vars; ++v) {
    const int r = coord_rows.empty() ? v : coord_rows[size_of(v)];
    textio::write(kTableUnit, "(i4,f8.2,f7.2,10000f8.3)", std::int32_t{v + 1}, coords(r, 0),
                  coords(r, 1), row_of(loadings, v, n_components));
  }
  textio::close(kTableUnit);
}

void write_reconstruction_column_table(std::string_view file_name,
                                       const std::optional<ModelBlock>& block,
                                       const TableTitle& title,
                                       std::span<const std::int32_t> header_numbers,
                                       MatrixView<const float> recons, int first_year, int n_years,
                                       int n_models) {
  n_years = at_least_zero(n_years);
  n_models = at_least_zero(n_models);
  require(header_numbers.size() >= size_of(n_models), "fewer header numbers than models");
  require(n_models == 0 || n_models <= recons.cols(), "more models than the matrix has");
  require(n_years == 0 || n_models == 0 || n_years <= recons.ld(),
          "more years than the matrix has");
  if (block) {
    require(block->predictands.size() >= size_of(n_models), "fewer predictands than models");
    require(n_models == 0 || block->coords.cols() >= 2, "coordinates need two columns");
    for (int k = 0; k < n_models; ++k) {
      // Predictand numbers start at 1: number 1 reads coordinates row 0, and a number equal to the
      // leading dimension reads the last row.
      const std::int32_t p = block->predictands[size_of(k)];
      require(p >= 1 && p <= block->coords.ld(), "a predictand number outside the coordinates");
    }
  }

  // begin_table does not fit here, because it would put the title ahead of the model block.
  textio::open(kTableUnit, file_name, textio::OpenStatus::Unknown);
  if (block) {
    for (int k = 0; k < n_models; ++k) {
      const std::int32_t p = block->predictands[size_of(k)];
      textio::write(kTableUnit, "(i5,f9.2,f8.2)", p, block->coords(p - 1, 0),
                    block->coords(p - 1, 1));
    }
  }
  if (!title.format.empty())
    textio::write(kTableUnit, title.format, std::span<const std::int32_t>(title.numbers));
  // The caller may pass more header numbers than models; the surplus is dropped. Taking the first
  // n_models is valid only because their number was checked above.
  textio::write(kTableUnit, "(' year',10000i9)", header_numbers.first(size_of(n_models)));
  write_lines(n_years, n_models, [&](int i) {
    textio::write(kTableUnit, "(i5,10000f9.3)", std::int32_t{first_year + i},
                  row_of(recons, i, n_models));
  });
  textio::close(kTableUnit);
}

void write_verification_summary_table(std::string_view file_name,
                                      std::span<const std::int32_t> predictands,
                                      MatrixView<const float> summary, int n_models) {
  constexpr int kSummaryColumns = 10;
  n_models = at_least_zero(n_models);
  require(predictands.size() >= size_of(n_models), "fewer predictand numbers than models");
  // Each line reads ten columns whatever the number of models, two coordinates and eight
  // statistics, so the width is checked in full. With no models an empty array is accepted and the
  // file holds just the heads.
  require(n_models == 0 || (summary.cols() >= kSummaryColumns && n_models <= summary.ld()),
          "the summary array is smaller than the models");

  textio::open(kTableUnit, file_name, textio::OpenStatus::Unknown);
  // clang-format off
  textio::write(kTableUnit, "('  Num    Lon    Lat     Crsq   MedRE   MedCE    Vrsq     RE      CE    MedRE   MedCE')");
  // clang-format on
  for (int k = 0; k < n_models; ++k)
    textio::write(kTableUnit, "(i5,f8.2,f7.2,8f8.3)", predictands[size_of(k)],
                  row_of(summary, k, kSummaryColumns));
  textio::close(kTableUnit);
}

}  // namespace tavik
