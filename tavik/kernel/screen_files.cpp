// screen's per-predictand files, each connected on unit 18, written in one go and closed.
#include "tavik/kernel/screen_files.h"

#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "textio/io.h"

namespace tavik {

namespace {

// The file's stem, the predictand number without leading blanks, and ".txt".
void open_file(std::string_view stem, int predictand) {
  std::string name(stem);
  name += std::to_string(predictand);
  name += ".txt";
  // All four writers connect this one unit, so each must close it before returning, and calls must
  // not overlap.
  textio::open(kScreenFileUnit, name, textio::OpenStatus::Unknown);
}

// Numbers 1 to n for a heading line; 0 gives an empty vector. n must not be negative, since the
// cast would turn it into a huge size.
std::vector<std::int32_t> column_numbers(int n) {
  std::vector<std::int32_t> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 1);
  return v;
}

// The first 22 characters of a label.
std::string_view label22(const textio::Text& label) { return label.view().substr(0, 22); }

// Elements (i, 0..count-1) of a matrix row, as one item of a write.
textio::Strided<float> row_of(MatrixView<const float> m, int i, int count) {
  // Columns are contiguous, so neighbours in a row lie ld() elements apart: with ld() 50, row 2 is
  // read at offsets 2, 52, 102. Nothing is copied, so the matrix must outlive the write. The
  // const_cast only satisfies the item's element type.
  return {const_cast<float*>(&m(i, 0)), static_cast<std::size_t>(count), m.ld()};
}

}  // namespace

void write_screened_predictors(int predictand, std::span<const std::int32_t> list,
                               MatrixView<const float> predictors, int n_years, int first_year) {
  const int n = static_cast<int>(list.size());
  open_file("tavikOSX_ind_screened_dep_var_", predictand);
  textio::write(kScreenFileUnit, "(1x,'screened predictors used in pcr for predictand: ',i4)",
                predictand);
  // The heading counts positions in the list, not predictor numbers.
  textio::write(kScreenFileUnit, "(' year',10000i8)", column_numbers(n));
  std::vector<float> row(static_cast<std::size_t>(n));
  for (int t = 0; t < n_years; ++t) {
    // The listed columns need not be evenly spaced, so row_of's fixed stride cannot serve and the
    // values are gathered first. List numbers start at 1, columns at 0: a list of 3, 7 takes
    // columns 2 and 6.
    for (int q = 0; q < n; ++q) row[q] = predictors(t, list[q] - 1);
    textio::write(kScreenFileUnit, "(1x,i4,10000f8.3)", first_year + t, row);
  }
  textio::close(kScreenFileUnit);
}

void write_predictor_loadings(int predictand, std::span<const std::int32_t> list, int k,
                              MatrixView<const float> coords, MatrixView<const float> vectors) {
  open_file("tavikOSX_ind_eigenloads_dep_var_", predictand);
  textio::write(kScreenFileUnit, "(1x,'retained eigenvector loadings of predictors: ',i4)",
                predictand);
  textio::write(kScreenFileUnit, "(' var    lon    lat',10000i8)", column_numbers(k));
  for (int q = 0; q < static_cast<int>(list.size()); ++q) {
    const int j = list[q] - 1;
    // Two indices are at work: coords has a row for each predictor (j), vectors one for each
    // passing predictor (q). For a list of 3, 7 the second line is numbered 2 and takes coords row
    // 6 but vectors row 1.
    textio::write(kScreenFileUnit, "(i4,f8.2,f7.2,10000f8.3)", q + 1, coords(j, 0),
                  coords(j, 1),
                  row_of(vectors, q, k));
  }
  textio::close(kScreenFileUnit);
}

void write_pc_scores(int predictand, int k, MatrixView<const float> scores, int n_years,
                     int first_year) {
  open_file("tavikOSX_ind_pcscores_dep_var_", predictand);
  textio::write(kScreenFileUnit,
                "(1x,'predictor principal component scores for predictand: ',i4)", predictand);
  textio::write(kScreenFileUnit, "(' year',10000i8)", column_numbers(k));
  // Row t of scores belongs to year first_year + t; the k components are adjacent columns, so no
  // gathering is needed.
  for (int t = 0; t < n_years; ++t)
    textio::write(kScreenFileUnit, "(1x,i4,10000f8.3)", first_year + t,
                  row_of(scores, t, k));
  textio::close(kScreenFileUnit);
}

void write_corrs_betas(int predictand, std::span<const std::int32_t> list,
                       MatrixView<const float> coords, MatrixView<const float> corr_beta,
                       std::span<const textio::Text> var_labels) {
  open_file("tavikOSX_ind_corrs_betas_", predictand);
  textio::write(kScreenFileUnit, "(1x,'correlation and regression betas for predictand: ',i4)",
                predictand);
  textio::write(kScreenFileUnit,
                "('  num   var     lon     lat     corr    beta    serr    Predictor series "
                "used')");
  for (int q = 0; q < static_cast<int>(list.size()); ++q) {
    const int j = list[q] - 1;
    // corr_beta follows the list position q, while coordinates and labels follow the predictor
    // index j. The 3 items of row_of fill the 3f8.3 fields.
    textio::write(kScreenFileUnit, "(i5,i6,f9.2,f8.2,3f8.3,4x,a)", q + 1, list[q], coords(j, 0),
                  coords(j, 1),
                  row_of(corr_beta, q, 3),
                  label22(var_labels[j]));
  }
  textio::close(kScreenFileUnit);
}

}  // namespace tavik
